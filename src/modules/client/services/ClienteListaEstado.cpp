#include "modules/client/services/ClienteListaEstado.h"

namespace {

const QChar kSeparador(0x1F); // never typed into the search field

bool vazio(const std::optional<QString> &valor) {
    return !valor || valor->isEmpty();
}

QString digitosDe(const QString &texto) {
    QString result;
    result.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result.append(c);
    return result;
}

QString textoBusca(const Cliente &c, const QString *responsavel) {
    QString texto;
    texto.reserve(c.razaoSocial.size() + 96);
    const auto add = [&texto](const QString &valor) {
        texto.append(valor);
        texto.append(kSeparador);
    };
    add(c.razaoSocial.toLower());
    add(c.nomeFantasia.value_or(QString()).toLower());
    add(c.cnpj.value_or(QString()).toLower());
    add(c.bairro.value_or(QString()).toLower());
    add(c.cidade.value_or(QString()).toLower());
    add(c.telefone.value_or(QString())); // compared as stored
    add(c.email.value_or(QString()).toLower());
    add(responsavel ? responsavel->toLower() : QString());
    add(c.codPessoa ? QString::number(*c.codPessoa) : QString());
    return texto;
}

QString digitosBusca(const Cliente &c) {
    QString d = digitosDe(c.cnpj.value_or(QString()));
    d.append(u'|');
    d.append(digitosDe(c.cpf.value_or(QString())));
    d.append(u'|');
    d.append(digitosDe(c.telefone.value_or(QString())));
    return d;
}

std::optional<EnderecoCliente> enderecoDe(const QHash<qint64, EnderecoCliente> &enderecos, const Cliente &c) {
    if (!c.id)
        return std::nullopt;
    const auto found = enderecos.constFind(*c.id);
    if (found == enderecos.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

namespace ClienteListaRegras {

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
    QStringList problemas;
    const bool juridica =
        c.tipoPessoa == QStringLiteral("J") || !c.cnpj.value_or(QString()).trimmed().isEmpty();
    if (juridica && vazio(c.cnpj))
        problemas << QStringLiteral("CNPJ não informado");
    if (!juridica && vazio(c.cpf))
        problemas << QStringLiteral("CPF não informado");
    if (juridica && vazio(c.inscricaoEstadual))
        problemas << QStringLiteral("Inscrição Estadual (IE) não informada");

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
    for (const auto &campo : campos) {
        if (!vazio(c.*campo.proprio))
            continue;
        if (padrao && !vazio((*padrao).*campo.doEndereco))
            continue;
        problemas << QString::fromUtf8(campo.problema);
    }
    return problemas;
}

} // namespace ClienteListaRegras

QList<ClienteListaEstado::Item>
ClienteListaEstado::preparar(const QList<Cliente> &clientes, const QHash<qint64, QString> &responsaveis,
                             const QHash<qint64, EnderecoCliente> &enderecos) {
    QList<Item> itens;
    itens.reserve(clientes.size());
    for (const Cliente &c : clientes) {
        Item item;
        item.cliente = c;
        item.status = ClienteListaRegras::statusSincronizacao(c);
        item.erroEnvio = ClienteListaRegras::temErroEnvio(c);
        item.problemasNfe = ClienteListaRegras::validarDadosNFe(c, enderecoDe(enderecos, c));
        const QString *responsavel = nullptr;
        if (c.id)
            if (const auto found = responsaveis.constFind(*c.id); found != responsaveis.constEnd())
                responsavel = &*found;
        item.texto = textoBusca(c, responsavel);
        item.digitos = digitosBusca(c);
        itens.append(std::move(item));
    }
    return itens;
}

void ClienteListaEstado::aplicarCarga(QList<Item> itens, int versaoPreparo, const QList<qint64> &vinculados,
                                      bool temLoja) {
    if (versaoPreparo != versaoPreparo_) {
        QList<Cliente> clientes;
        clientes.reserve(itens.size());
        for (const Item &item : itens)
            clientes.append(item.cliente);
        itens = preparar(clientes, responsaveis_, enderecos_);
    }
    itens_ = std::move(itens);
    vinculados_ = QSet<qint64>(vinculados.cbegin(), vinculados.cend());
    temLoja_ = temLoja;
    reconstruirBase();
}

void ClienteListaEstado::adicionarResponsaveis(const QHash<qint64, QString> &nomes) {
    bool mudou = false;
    for (auto it = nomes.cbegin(); it != nomes.cend(); ++it) {
        const auto atual = responsaveis_.constFind(it.key());
        if (atual != responsaveis_.constEnd() && *atual == it.value())
            continue;
        responsaveis_.insert(it.key(), it.value());
        mudou = true;
    }
    if (!mudou)
        return;
    ++versaoPreparo_;
    for (Item &item : itens_)
        if (item.cliente.id && nomes.contains(*item.cliente.id))
            item.texto = textoBusca(item.cliente, &responsaveis_[*item.cliente.id]);
    ++geracaoLista_;
    aplicarFiltros();
}

void ClienteListaEstado::substituirEnderecosPadrao(const QHash<qint64, EnderecoCliente> &enderecos) {
    enderecos_ = enderecos;
    ++versaoPreparo_;
    for (Item &item : itens_)
        item.problemasNfe =
            ClienteListaRegras::validarDadosNFe(item.cliente, enderecoDe(enderecos_, item.cliente));
    atualizarContadores();
    ++geracaoLista_;
    aplicarFiltros();
}

void ClienteListaEstado::setSomenteVinculados(bool somente) {
    somenteVinculados_ = somente;
    reconstruirBase();
}

void ClienteListaEstado::setFiltro(const std::optional<QString> &filtro) {
    filtro_ = filtro;
    ++geracaoLista_;
    aplicarFiltros();
}

void ClienteListaEstado::setBusca(const QString &texto) {
    busca_ = texto.toLower().trimmed();
    aplicarFiltros();
}

void ClienteListaEstado::vincular(qint64 idCliente) {
    vinculados_.insert(idCliente);
    if (somenteVinculados_ && temLoja_)
        reconstruirBase();
}

void ClienteListaEstado::desvincular(qint64 idCliente) {
    vinculados_.remove(idCliente);
    if (somenteVinculados_ && temLoja_)
        reconstruirBase();
}

void ClienteListaEstado::reconstruirBase() {
    base_.clear();
    base_.reserve(itens_.size());
    const bool filtrar = somenteVinculados_ && temLoja_;
    for (int i = 0; i < itens_.size(); ++i) {
        const Cliente &c = itens_.at(i).cliente;
        if (!filtrar || (c.id && vinculados_.contains(*c.id)))
            base_.append(i);
    }
    atualizarContadores();
    ++geracaoLista_;
    aplicarFiltros();
}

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

bool ClienteListaEstado::casa(const Item &item, const QString &q, const QString &d) const {
    if (!d.isEmpty() && item.digitos.contains(d))
        return true;
    if (!q.contains(kSeparador))
        return item.texto.contains(q);
    // A text holding the separator could match across two fields: compare field by field.
    const QStringList campos = item.texto.split(kSeparador);
    for (const QString &campo : campos)
        if (campo.contains(q))
            return true;
    return false;
}

void ClienteListaEstado::aplicarFiltros() {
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
    const QString d = digitosDe(q);
    // A text that contains the last one can only narrow its result, unless it brings the digit
    // rules in for the first time.
    const bool estreita = ultima_.geracao == geracaoLista_ && !ultima_.q.isEmpty() && q.contains(ultima_.q) &&
                          (d.isEmpty() || !ultima_.d.isEmpty());
    const QList<int> fonte = estreita ? exibidos_ : porFiltro_;
    QList<int> resultado;
    resultado.reserve(fonte.size());
    for (const int i : fonte)
        if (casa(itens_.at(i), q, d))
            resultado.append(i);
    exibidos_ = std::move(resultado);
    ultima_ = {q, d, geracaoLista_};
}
