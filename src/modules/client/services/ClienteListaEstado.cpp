/*
 * Prepares a client list for searching and works out which positions of it are on show. preparar
 * builds the items and two text indexes, and aplicarCarga takes them over and adds an index of
 * names; entry i of each index belongs to item i, so they must be filled in the same order. From
 * there data narrows in steps: the base list, the status filter, then the search text. A change to
 * what is searched must call invalidarBusca before aplicarFiltros, because earlier results are
 * reused as long as the list generation stays the same.
 */
#include "modules/client/services/ClienteListaEstado.h"

#include <cstring>

namespace {

const char kSeparador = '\x1F'; // never typed into the search field
// When this many results are held, the next new one empties the cache first, so no order of use
// has to be kept.
constexpr qsizetype kRecentes = 32;

bool vazio(const std::optional<QString> &valor) {
    return !valor || valor->isEmpty();
}

// Keeps ASCII digits only: "12.345-6" gives "123456", so a formatted number and a bare one compare
// equal.
QString digitosDe(const QString &texto) {
    QString result;
    result.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result.append(c);
    return result;
}

// Absent values go in as empty fields. The entry is closed once per client, which keeps its number
// equal to the client's position.
void adicionarTextos(ClienteListaIndice &indice, const Cliente &c) {
    indice.adicionar(c.razaoSocial.toLower());
    indice.adicionar(c.nomeFantasia.value_or(QString()).toLower());
    indice.adicionar(c.cnpj.value_or(QString()).toLower());
    indice.adicionar(c.bairro.value_or(QString()).toLower());
    indice.adicionar(c.cidade.value_or(QString()).toLower());
    indice.adicionar(c.telefone.value_or(QString())); // compared as stored
    indice.adicionar(c.email.value_or(QString()).toLower());
    indice.adicionar(c.codPessoa ? QString::number(*c.codPessoa) : QString());
    indice.fecharEntrada();
}

// The separator between the fields stops a match across them: "12" followed by "34" is not found
// by "23".
void adicionarDigitos(ClienteListaIndice &indice, const Cliente &c) {
    indice.adicionar(digitosDe(c.cnpj.value_or(QString())));
    indice.adicionar(digitosDe(c.cpf.value_or(QString())));
    indice.adicionar(digitosDe(c.telefone.value_or(QString())));
    indice.fecharEntrada();
}

// The pointer leads into the caller's hash and holds only while that hash is unchanged. A client
// without an id has no address to look up.
const EnderecoCliente *enderecoDe(const QHash<qint64, EnderecoCliente> &enderecos, const Cliente &c) {
    if (!c.id)
        return nullptr;
    const auto found = enderecos.constFind(*c.id);
    return found == enderecos.constEnd() ? nullptr : &*found;
}

} // namespace

namespace ClienteListaRegras {

// The new-client mark wins over the ERP id, so a client with both is still "novo".
QString statusSincronizacao(const Cliente &cliente) {
    if (cliente.novoCliente)
        return QStringLiteral("novo");
    if (cliente.idPessoa)
        return cliente.sincronizado ? QStringLiteral("sincronizado") : QStringLiteral("modificado");
    return QStringLiteral("desconhecido");
}

bool temErroEnvio(const Cliente &cliente) {
    return !vazio(cliente.erroEnvio);
}

QStringList validarDadosNFe(const Cliente &c, const std::optional<EnderecoCliente> &padrao) {
    return validarDadosNFe(c, padrao ? &*padrao : nullptr);
}

QStringList validarDadosNFe(const Cliente &c, const EnderecoCliente *padrao) {
    QStringList problemas;
    // A filled CNPJ makes the client a company whatever its type says, so it is asked for the IE
    // and not for the CPF.
    const bool juridica =
        c.tipoPessoa == QStringLiteral("J") || !c.cnpj.value_or(QString()).trimmed().isEmpty();
    if (juridica && vazio(c.cnpj))
        problemas << QStringLiteral("CNPJ não informado");
    if (!juridica && vazio(c.cpf))
        problemas << QStringLiteral("CPF não informado");
    if (juridica && vazio(c.inscricaoEstadual))
        problemas << QStringLiteral("Inscrição Estadual (IE) não informada");

    // Pairs each client column with the address column that may stand in for it; the order of the
    // rows is the order of the messages.
    const struct {
        std::optional<QString> Cliente::*proprio;
        std::optional<QString> EnderecoCliente::*doEndereco;
        const char *problema;
    } campos[] = {
        {&Cliente::endereco, &EnderecoCliente::endereco, "Endereço não informado"},
        {&Cliente::numero, &EnderecoCliente::numero, "Número do endereço não informado"},
        {&Cliente::bairro, &EnderecoCliente::bairro, "Bairro não informado"},
        {&Cliente::cidade, &EnderecoCliente::cidade, "Cidade não informada"},
        {&Cliente::uf, &EnderecoCliente::uf, "UF (Estado) não informado"},
        {&Cliente::cep, &EnderecoCliente::cep, "CEP não informado"},
    };
    // The fallback works field by field: a client with its own street but no CEP takes only the
    // CEP from the default address.
    for (const auto &campo : campos) {
        if (!vazio(c.*campo.proprio))
            continue;
        if (padrao && !vazio(padrao->*campo.doEndereco))
            continue;
        problemas << QString::fromUtf8(campo.problema);
    }
    return problemas;
}

} // namespace ClienteListaRegras

// ---- Search index

namespace {

// How often a byte turns up in the lower-cased names, places, e-mails and numbers searched here:
// lower is rarer. Only the order matters.
int frequencia(unsigned char c) {
    // The score falls with the place in this string: "a" gets 100 and "-", the last, gets 83, so
    // these stay above the digits at 60 and the remaining letters at 50.
    static const char *const comuns = "aeoirsnltcdmu .p@-";
    // strchr also finds the string's closing zero, so a zero byte has to be excluded by the test
    // on c.
    if (const char *em = std::strchr(comuns, c); c && em)
        return 100 - int(em - comuns);
    if (c >= '0' && c <= '9')
        return 60;
    if (c >= 'a' && c <= 'z')
        return 50;
    if (c >= 0xC0)
        return 40; // the lead byte every accented letter shares
    return 10;     // capitals, the second byte of accented letters, other punctuation
}

} // namespace

ClienteListaIndice::Agulha::Agulha(const QString &texto)
    : bytes_(texto.toUtf8()) {
    // On a tie the earlier byte stays. For "silva" the scores are 95, 97, 93, 50 and 100, so the
    // pivot is the "v" at position 3.
    for (qsizetype i = 1; i < bytes_.size(); ++i)
        if (frequencia(uchar(bytes_.at(i))) < frequencia(uchar(bytes_.at(pivo_))))
            pivo_ = i;
}

// Returns the byte position of the first match starting at or after `de`, or -1. The needle must
// not be empty, since its pivot byte is read at once; callers test vazia() first.
qsizetype ClienteListaIndice::Agulha::em(QByteArrayView onde, qsizetype de) const {
    const qsizetype tamanho = bytes_.size();
    const char *inicio = onde.data();
    const char *fim = inicio + onde.size();
    // Starting pivo_ bytes further on means that no candidate can begin before `de`.
    const char *busca = inicio + de + pivo_;
    const char alvo = bytes_.at(pivo_);
    while (busca < fim) {
        const void *achado = std::memchr(busca, alvo, size_t(fim - busca));
        if (!achado)
            return -1;
        const char *candidato = static_cast<const char *>(achado) - pivo_;
        // The needle would run past the end, and later pivot hits lie further right still, so the
        // search can stop.
        if (candidato + tamanho > fim)
            return -1;
        if (std::memcmp(candidato, bytes_.constData(), size_t(tamanho)) == 0)
            return candidato - inicio;
        // Moves on by one byte only, not by the needle's length, so overlapping candidates are not
        // missed.
        busca = static_cast<const char *>(achado) + 1;
    }
    return -1;
}

void ClienteListaIndice::reservar(qsizetype entradas, qsizetype bytes) {
    dados_.reserve(bytes);
    // One more than the entries, because the list starts with a 0 and gains one end per entry.
    inicios_.reserve(entradas + 1);
}

void ClienteListaIndice::adicionar(const QString &campo) {
    dados_.append(campo.toUtf8());
    dados_.append(kSeparador);
}

// The end of this entry is also the start of the next. Closing without having added a field gives
// an empty entry, which matches nothing.
void ClienteListaIndice::fecharEntrada() {
    inicios_.append(dados_.size());
}

bool ClienteListaIndice::contem(qsizetype entrada, const Agulha &agulha) const {
    const qsizetype inicio = inicios_.at(entrada);
    const QByteArrayView fatia(dados_.constData() + inicio, inicios_.at(entrada + 1) - inicio);
    return agulha.em(fatia, 0) >= 0;
}

// Marks are set but not cleared, so calls on several indexes with the same vector add up to an
// "or". The vector needs a slot for each entry.
void ClienteListaIndice::marcar(const Agulha &agulha, std::vector<char> &marcas) const {
    // The needle never holds the separator, so a match lies inside one field of one entry.
    const QByteArrayView todos(dados_);
    qsizetype entrada = 0;
    qsizetype pos = 0;
    while ((pos = agulha.em(todos, pos)) >= 0) {
        // Matches come in rising position, so the entry number only moves forward and the walk
        // over the starts is done once. Empty entries are stepped over, as their end is not past
        // pos.
        while (inicios_.at(entrada + 1) <= pos)
            ++entrada;
        marcas[size_t(entrada)] = 1;
        // One match is enough for an entry, so the search goes on at the next one.
        pos = inicios_.at(entrada + 1);
    }
}

// ---- State

ClienteListaEstado::Preparo ClienteListaEstado::preparar(const QList<Cliente> &clientes,
                                                         const QHash<qint64, EnderecoCliente> &enderecos,
                                                         const QSet<qint64> &comContatoRecusado) {
    Preparo preparo;
    preparo.itens.reserve(clientes.size());
    // The byte figures are only estimates that save reallocations; longer texts make the buffers
    // grow.
    preparo.textos.reservar(clientes.size(), clientes.size() * 160);
    preparo.digitos.reservar(clientes.size(), clientes.size() * 40);
    for (const Cliente &c : clientes) {
        Item item;
        item.cliente = c;
        item.status = ClienteListaRegras::statusSincronizacao(c);
        item.erroEnvio = ClienteListaRegras::temErroEnvio(c) || (c.id && comContatoRecusado.contains(*c.id));
        item.problemasNfe = ClienteListaRegras::validarDadosNFe(c, enderecoDe(enderecos, c));
        preparo.itens.append(std::move(item));
        adicionarTextos(preparo.textos, c);
        adicionarDigitos(preparo.digitos, c);
    }
    return preparo;
}

void ClienteListaEstado::aplicarCarga(Preparo preparo, int versaoPreparo, const QList<qint64> &vinculados,
                                      bool temLoja) {
    itens_ = std::move(preparo.itens);
    textos_ = std::move(preparo.textos);
    digitos_ = std::move(preparo.digitos);
    // The default addresses were replaced after this preparation was started, so its NFe problems
    // rest on the old map.
    if (versaoPreparo != versaoPreparo_)
        for (Item &item : itens_)
            item.problemasNfe =
                ClienteListaRegras::validarDadosNFe(item.cliente, enderecoDe(enderecos_, item.cliente));
    // Names are indexed by item position, so this needs the new itens_ in place; the links and
    // temLoja_ must then be set before reconstruirBase reads them.
    reconstruirNomes();
    vinculados_ = QSet<qint64>(vinculados.cbegin(), vinculados.cend());
    temLoja_ = temLoja;
    reconstruirBase();
}

void ClienteListaEstado::reconstruirNomes() {
    nomes_ = ClienteListaIndice();
    nomes_.reservar(itens_.size(), responsaveis_.size() * 24 + itens_.size());
    for (const Item &item : std::as_const(itens_)) {
        if (item.cliente.id)
            if (const auto found = responsaveis_.constFind(*item.cliente.id);
                found != responsaveis_.constEnd())
                nomes_.adicionar(found->toLower());
        // Closed even when the client has no name, otherwise the later entries would slip against
        // itens_.
        nomes_.fecharEntrada();
    }
}

void ClienteListaEstado::adicionarResponsaveis(const QHash<qint64, QString> &nomes) {
    bool mudou = false;
    for (auto it = nomes.cbegin(); it != nomes.cend(); ++it) {
        const auto atual = responsaveis_.constFind(it.key());
        // Names already known are skipped, so a delivery with nothing new keeps the index and the
        // cached searches.
        if (atual != responsaveis_.constEnd() && *atual == it.value())
            continue;
        responsaveis_.insert(it.key(), it.value());
        mudou = true;
    }
    if (!mudou)
        return;
    reconstruirNomes();
    invalidarBusca();
    aplicarFiltros();
}

void ClienteListaEstado::substituirEnderecosPadrao(const QHash<qint64, EnderecoCliente> &enderecos) {
    enderecos_ = enderecos;
    // Lets aplicarCarga recognise a preparation that is still running with the previous addresses.
    ++versaoPreparo_;
    for (Item &item : itens_)
        item.problemasNfe =
            ClienteListaRegras::validarDadosNFe(item.cliente, enderecoDe(enderecos_, item.cliente));
    // The base list stays the same, but the count of incomplete clients depends on the problems
    // just worked out.
    atualizarContadores();
    invalidarBusca();
    aplicarFiltros();
}

void ClienteListaEstado::setSomenteVinculados(bool somente) {
    somenteVinculados_ = somente;
    reconstruirBase();
}

// The counters are left alone: they describe the base list, before the status filter.
void ClienteListaEstado::setFiltro(const std::optional<QString> &filtro) {
    filtro_ = filtro;
    invalidarBusca();
    aplicarFiltros();
}

// The list itself does not change here, so the generation stays and aplicarFiltros may narrow the
// last result or take a cached one.
void ClienteListaEstado::setBusca(const QString &texto) {
    busca_ = texto.toLower().trimmed();
    aplicarFiltros();
}

void ClienteListaEstado::vincular(qint64 idCliente) {
    vinculados_.insert(idCliente);
    // Without the restriction to linked clients the link does not affect which positions are
    // shown, so nothing is rebuilt.
    if (somenteVinculados_ && temLoja_)
        reconstruirBase();
}

void ClienteListaEstado::desvincular(qint64 idCliente) {
    vinculados_.remove(idCliente);
    if (somenteVinculados_ && temLoja_)
        reconstruirBase();
}

// The cache is keyed by the text alone, so it must be emptied when the list changes. The new
// generation makes aplicarFiltros rebuild porFiltro_ and keeps it from narrowing an outdated
// exibidos_; callers run it right after.
void ClienteListaEstado::invalidarBusca() {
    ++geracaoLista_;
    recentes_.clear();
}

void ClienteListaEstado::reconstruirBase() {
    base_.clear();
    base_.reserve(itens_.size());
    // With no store selected the restriction is ignored and the whole list is the base.
    const bool filtrar = somenteVinculados_ && temLoja_;
    for (int i = 0; i < itens_.size(); ++i) {
        const Cliente &c = itens_.at(i).cliente;
        if (!filtrar || (c.id && vinculados_.contains(*c.id)))
            base_.append(i);
    }
    atualizarContadores();
    invalidarBusca();
    aplicarFiltros();
}

// "desconhecido" counts in the total only, so the three status counts may add up to less. One
// client can be both incomplete and in error.
void ClienteListaEstado::atualizarContadores() {
    Contadores c;
    c.total = base_.size();
    for (const int i : std::as_const(base_)) {
        const Item &item = itens_.at(i);
        if (item.status == QLatin1String("novo"))
            ++c.novos;
        else if (item.status == QLatin1String("sincronizado"))
            ++c.sincronizados;
        else if (item.status == QLatin1String("modificado"))
            ++c.modificados;
        if (!item.problemasNfe.isEmpty())
            ++c.incompletos;
        if (item.erroEnvio)
            ++c.erroSync;
    }
    contadores_ = c;
}

// Leaves the positions to show in exibidos_ and what produced them in ultima_. The two must be set
// together on every way out, because the next call narrows exibidos_ on the strength of ultima_.
void ClienteListaEstado::aplicarFiltros() {
    // The status filter runs again only when the generation moved; the initial -1 makes the first
    // call build it.
    if (ultima_.geracao != geracaoLista_) {
        porFiltro_.clear();
        porFiltro_.reserve(base_.size());
        for (const int i : std::as_const(base_)) {
            const Item &item = itens_.at(i);
            bool passa = true;
            if (!filtro_)
                passa = true;
            else if (*filtro_ == QLatin1String("incompleto"))
                passa = !item.problemasNfe.isEmpty();
            else if (*filtro_ == QLatin1String("erro_sincronizacao"))
                passa = item.erroEnvio;
            else
                passa = item.status == *filtro_;
            if (passa)
                porFiltro_.append(i);
        }
    }
    if (busca_.isEmpty()) {
        exibidos_ = porFiltro_;
        ultima_ = {QString(), QString(), geracaoLista_};
        return;
    }
    const QString q = busca_;
    // Digits are matched apart from the text: "rua 12" also finds a client whose cnpj, cpf or
    // phone digits hold "12".
    const QString d = digitosDe(q);
    if (const auto recente = recentes_.constFind(q); recente != recentes_.cend()) {
        exibidos_ = *recente;
        ultima_ = {q, d, geracaoLista_};
        return;
    }

    // A field never holds the separator, so a text with it can match only through its digits.
    const ClienteListaIndice::Agulha texto(q.contains(QLatin1Char(kSeparador)) ? QString() : q);
    const ClienteListaIndice::Agulha digitos(d);
    const auto casa = [&](int i) {
        if (!digitos.vazia() && digitos_.contem(i, digitos))
            return true;
        return !texto.vazia() && (textos_.contem(i, texto) || nomes_.contem(i, texto));
    };

    // A text that contains the last one can only narrow its result, except that clients the last
    // one left out may come in through the digits when it had none.
    const bool estreita = ultima_.geracao == geracaoLista_ && !ultima_.q.isEmpty() && q.contains(ultima_.q);
    // Going from "maria" to "maria 1" adds the digits "1", which may match clients that "maria"
    // left out. From "1" to "12" the digits only get stricter, so narrowing stays valid.
    const bool digitosNovos = !d.isEmpty() && ultima_.d.isEmpty();
    QList<int> resultado;
    // With 1000 clients after the filter, 100 left are searched one by one (800 is below 1000),
    // while 200 left go through the whole buffers.
    if (estreita && !digitosNovos && exibidos_.size() * 8 < porFiltro_.size()) {
        // Few left: search their own slices.
        resultado.reserve(exibidos_.size());
        for (const int i : std::as_const(exibidos_))
            if (casa(i))
                resultado.append(i);
    } else {
        // Search the whole buffers once; the order of the list comes from walking it after.
        marcas_.assign(size_t(itens_.size()), 0);
        if (!digitos.vazia())
            digitos_.marcar(digitos, marcas_);
        if (!texto.vazia()) {
            textos_.marcar(texto, marcas_);
            nomes_.marcar(texto, marcas_);
        }
        // Clients the last text left out can come in only through digits it did not have, and
        // the buffers were searched for those too.
        const QList<int> &fonte = estreita && !digitosNovos ? exibidos_ : porFiltro_;
        resultado.reserve(fonte.size());
        // Positions in the source list rise, so the result keeps the order of itens_ whatever
        // index made the match.
        for (const int i : fonte)
            if (marcas_[size_t(i)])
                resultado.append(i);
    }
    exibidos_ = std::move(resultado);
    ultima_ = {q, d, geracaoLista_};
    if (recentes_.size() >= kRecentes)
        recentes_.clear();
    // QList shares its data, so keeping the result here does not copy the positions.
    recentes_.insert(q, exibidos_);
}
