/*
 * Holds the state of the form that creates or edits a route: the typed fields, the store's
 * clients, and the ids of those on the route in visit order. carregarClientes must run before the
 * list can be searched, because it builds the lowercase, digit and id lookups the filters use. The
 * setters change one field and notify. salvar then runs validar, builds the row with montarRota
 * and writes route and stops in one transaction. The position of an id in clientesNaRota_ is its
 * visit order, both on screen and in the saved stops.
 */
#include "modules/route/controllers/RouteFormController.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseRotas.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "shared/errors/PlainError.h"
#include "utils/ErrorText.h"

#include <QDebug>

#include <algorithm>

namespace {

// Surrounding spaces are accepted, so " 7 " gives 7; empty text, "3.5", letters or a number too
// large for int give none.
std::optional<int> inteiro(const QString &texto) {
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(valor) : std::nullopt;
}

QString numeroComoTexto(const std::optional<int> &valor) {
    return valor ? QString::number(*valor) : QString();
}

} // namespace

RouteFormController::RouteFormController(std::optional<Rota> rota, DatabaseHelper &database,
                                         AppStateProvider &appState, const Clock &clock, QObject *parent)
    : QObject(parent)
    , rota_(std::move(rota))
    , database_(database)
    , appState_(appState)
    , clock_(clock) {
    if (rota_) {
        nome_ = rota_->nome;
        tipoFrequencia_ = rota_->tipoFrequencia;
        diaSemana_ = rota_->diaSemana;
        intervaloDias_ = rota_->intervaloDias;
        diaMes_ = rota_->diaMes;
        dataInicio_ = rota_->dataInicio;
    }
    // The texts start from the stored numbers because validar looks at the text first: without
    // this, an edited route would be told to fill in a value it already has.
    intervaloTexto_ = numeroComoTexto(intervaloDias_);
    diaMesTexto_ = numeroComoTexto(diaMes_);
}

const QStringList &RouteFormController::diasSemana() {
    static const QStringList dias{tr("Domingo"),      tr("Segunda-feira"), tr("Terça-feira"),
                                  tr("Quarta-feira"), tr("Quinta-feira"),  tr("Sexta-feira"),
                                  tr("Sábado")};
    return dias;
}

QString RouteFormController::rotuloTipo(TipoFrequenciaRota tipo) {
    switch (tipo) {
    case TipoFrequenciaRota::nenhuma:
        return tr("Sem frequência (manual)");
    case TipoFrequenciaRota::diaSemana:
        return tr("Todo dia da semana");
    case TipoFrequenciaRota::aCadaXDias:
        return tr("A cada X dias");
    case TipoFrequenciaRota::diaMes:
        return tr("Todo dia X do mês");
    }
    return {};
}

// Rebuilds the lists from the database in the calling thread, notifying once at the start and once
// at the end. Without a store that has an id, clientes_ stays empty. A failed read is only logged,
// and whatever was read before it stays.
void RouteFormController::carregarClientes() {
    carregando_ = true;
    notificar();
    clientes_.clear();
    clientesNaRota_.clear();
    try {
        const std::optional<Loja> loja = appState_.loja();
        if (loja && loja->id) {
            clientes_ = database_.getClientesByLoja(*loja->id);
            std::stable_sort(clientes_.begin(), clientes_.end(), [](const Cliente &a, const Cliente &b) {
                return a.razaoSocial.toLower() < b.razaoSocial.toLower();
            });
        }
        if (rota_ && rota_->id) {
            QList<RotaCliente> paradas = database_.getRotaClientesByRota(*rota_->id);
            // The visit order is carried only by list position from here on; the stored numbers
            // are dropped and salvar assigns new ones.
            std::stable_sort(paradas.begin(), paradas.end(),
                             [](const RotaCliente &a, const RotaCliente &b) { return a.ordem < b.ordem; });
            for (const RotaCliente &p : paradas)
                clientesNaRota_ << p.idCliente;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "❌ [ROTA] Clientes do formulário não carregados:" << errorText(e);
    }
    // These lookups are built after the catch, so they match clientes_ even when a read failed.
    // nomesBusca_ and digitosBusca_ run parallel to clientes_: corresponde indexes them without a
    // check, so a change to clientes_ must rebuild them.
    nomesBusca_.clear();
    digitosBusca_.clear();
    indicePorId_.clear();
    nomesBusca_.reserve(clientes_.size());
    digitosBusca_.reserve(clientes_.size());
    for (int i = 0; i < clientes_.size(); ++i) {
        const Cliente &c = clientes_.at(i);
        // One key per client; the separators never occur in a search, so no match spans two fields.
        nomesBusca_ << c.razaoSocial.toLower() + QLatin1Char('\n') +
                           c.nomeFantasia.value_or(QString()).toLower();
        digitosBusca_ << somenteDigitos(c.cnpj.value_or(QString())) + QLatin1Char('|') +
                             somenteDigitos(c.cpf.value_or(QString()));
        // A client without an id cannot be found through this index and so cannot be listed as
        // part of the route.
        if (c.id)
            indicePorId_.insert(*c.id, i);
    }
    carregando_ = false;
    notificar();
}

void RouteFormController::setBusca(const QString &busca) {
    busca_ = busca;
    notificar();
}

void RouteFormController::setTipoFrequencia(TipoFrequenciaRota tipo) {
    tipoFrequencia_ = tipo;
    notificar();
}

void RouteFormController::setDiaSemana(std::optional<int> dia) {
    diaSemana_ = dia;
    notificar();
}

// Keeps the raw text beside the parsed number: "abc" stays in the text while the number becomes
// none, which lets validar tell an empty field from an invalid one.
void RouteFormController::setIntervaloTexto(const QString &texto) {
    intervaloTexto_ = texto;
    intervaloDias_ = inteiro(texto);
    notificar();
}

void RouteFormController::setDiaMesTexto(const QString &texto) {
    diaMesTexto_ = texto;
    diaMes_ = inteiro(texto);
    notificar();
}

void RouteFormController::setDataInicio(const QDate &dia) {
    dataInicio_ = dia.startOfDay();
    notificar();
}

// Keeps only ASCII 0 to 9, so "12.345-6" becomes "123456" and punctuation matters neither in the
// stored document nor in the search.
QString RouteFormController::somenteDigitos(const QString &texto) {
    QString digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

// The search matches on either the name or the digits: "Bar 12" finds names containing "bar 12"
// and also documents containing "12". Each part is tested for emptiness because contains is true
// for an empty string; without that, a search with no digits would match every client.
bool RouteFormController::corresponde(int indice, const QString &nome, const QString &digitos) const {
    if (nome.isEmpty() && digitos.isEmpty())
        return true;
    return (!nome.isEmpty() && nomesBusca_.at(indice).contains(nome)) ||
           (!digitos.isEmpty() && digitosBusca_.at(indice).contains(digitos));
}

bool RouteFormController::correspondeBusca(int indice) const {
    return corresponde(indice, busca_.trimmed().toLower(), somenteDigitos(busca_));
}

QList<Cliente> RouteFormController::clientesFiltrados() const {
    QList<Cliente> filtrados;
    for (int i = 0; i < clientes_.size(); ++i)
        if (correspondeBusca(i))
            filtrados << clientes_.at(i);
    return filtrados;
}

// Returns positions in clientes_, not ids: first the route's clients in visit order, then the
// others in the alphabetical order of clientes_. Both search keys are computed once here rather
// than for each client, as correspondeBusca would do.
QList<int> RouteFormController::clientesParaExibir() const {
    const QString nome = busca_.trimmed().toLower();
    const QString digitos = somenteDigitos(busca_);
    QList<int> exibir;
    QSet<qint64> naRota;
    for (const qint64 id : clientesNaRota_) {
        naRota.insert(id);
        const auto it = indicePorId_.constFind(id);
        // An id on the route that is not among the loaded clients gets no row, yet it stays in
        // clientesNaRota_ and salvar writes it as a stop.
        if (it != indicePorId_.constEnd() && corresponde(*it, nome, digitos))
            exibir << *it;
    }
    for (int i = 0; i < clientes_.size(); ++i) {
        const std::optional<qint64> &id = clientes_.at(i).id;
        // Clients without an id are listed here, since they can never be on the route.
        if ((!id || !naRota.contains(*id)) && corresponde(i, nome, digitos))
            exibir << i;
    }
    return exibir;
}

// Counts from 1: with ids 7, 3, 9 on the route, client 3 gives 2. A client not on the route gives
// none.
std::optional<int> RouteFormController::ordemNaRota(qint64 idCliente) const {
    const qsizetype posicao = clientesNaRota_.indexOf(idCliente);
    return posicao < 0 ? std::nullopt : std::optional<int>(int(posicao) + 1);
}

// A client joins at the end of the visit order, and adding one already there keeps its place.
// Removing closes the gap, so the later clients each move up. A client without an id is ignored,
// as a stop can only refer to an id.
void RouteFormController::definirClienteNaRota(const Cliente &cliente, bool naRota) {
    if (!cliente.id)
        return;
    if (naRota) {
        if (!clientesNaRota_.contains(*cliente.id))
            clientesNaRota_ << *cliente.id;
    } else {
        clientesNaRota_.removeAll(*cliente.id);
    }
    notificar();
}

// Swaps with the direct neighbour in the whole route, even if the current search hides that
// neighbour: moving 9 up in 7, 3, 9 gives 7, 9, 3. The first client moved up, the last moved down,
// or an id not on the route changes nothing and does not notify.
void RouteFormController::moverOrdemCliente(qint64 idCliente, bool subir) {
    const qsizetype i = clientesNaRota_.indexOf(idCliente);
    if (i < 0)
        return;
    if (subir && i > 0)
        clientesNaRota_.swapItemsAt(i - 1, i);
    else if (!subir && i < clientesNaRota_.size() - 1)
        clientesNaRota_.swapItemsAt(i, i + 1);
    else
        return;
    notificar();
}

QStringList RouteFormController::subtitleCliente(const Cliente &cliente) {
    QStringList linhas;
    if (cliente.nomeFantasia && !cliente.nomeFantasia->isEmpty())
        linhas << *cliente.nomeFantasia;
    if (cliente.cnpj && !cliente.cnpj->isEmpty())
        linhas << *cliente.cnpj;
    return linhas;
}

// Fills a temporary Rota with the form's current values, which validar may not have accepted yet,
// and lets it compute the date. The missing start date is replaced as in montarRota, so keep the
// two in step or the preview will differ from what is saved.
std::optional<QDateTime> RouteFormController::previaProximaExecucao() const {
    if (tipoFrequencia_ == TipoFrequenciaRota::nenhuma)
        return std::nullopt;
    Rota previa;
    previa.tipoFrequencia = tipoFrequencia_;
    previa.diaSemana = diaSemana_;
    previa.intervaloDias = intervaloDias_;
    previa.diaMes = diaMes_;
    previa.dataInicio = dataInicio_;
    if (tipoFrequencia_ == TipoFrequenciaRota::aCadaXDias && !previa.dataInicio)
        previa.dataInicio = clock_.now();
    return previa.calcularProximaExecucao(clock_);
}

// Checks only the field that the chosen frequency uses, so a bad value left in another frequency's
// field does not block the save.
RouteFormController::Erros RouteFormController::validar() const {
    Erros erros;
    if (nome_.trimmed().isEmpty())
        erros.nome = tr("Informe o nome da rota");
    switch (tipoFrequencia_) {
    case TipoFrequenciaRota::nenhuma:
        break;
    case TipoFrequenciaRota::diaSemana:
        if (!diaSemana_)
            erros.diaSemana = tr("Selecione um dia da semana");
        break;
    case TipoFrequenciaRota::aCadaXDias:
        // Empty text asks for a value, while "0", "-2" or "abc" gets the message about a number
        // above zero.
        if (intervaloTexto_.trimmed().isEmpty())
            erros.intervalo = tr("Informe o intervalo em dias");
        else if (!intervaloDias_ || *intervaloDias_ < 1)
            erros.intervalo = tr("O intervalo deve ser um número maior que zero");
        break;
    case TipoFrequenciaRota::diaMes:
        if (diaMesTexto_.trimmed().isEmpty())
            erros.diaMes = tr("Informe o dia do mês");
        else if (!diaMes_ || *diaMes_ < 1 || *diaMes_ > 31)
            erros.diaMes = tr("O dia deve ser entre 1 e 31");
        break;
    }
    return erros;
}

// Builds the complete row to store and throws when the seller or the store is not selected or has
// no id, so nothing is written without both. The values of unused frequencies are copied as they
// stand.
Rota RouteFormController::montarRota(const QDateTime &agora) const {
    const std::optional<Vendedor> vendedor = appState_.vendedor();
    const std::optional<Loja> loja = appState_.loja();
    if (!vendedor || !vendedor->id || !loja || !loja->id)
        throw PlainError(tr("Selecione um vendedor e uma loja"));
    Rota r;
    // The id decides between update and insert in salvar; an edited route also keeps its creation
    // date.
    r.id = rota_ ? rota_->id : std::nullopt;
    r.nome = nome_.trimmed();
    r.idVendedor = *vendedor->id;
    r.idLoja = *loja->id;
    r.dataCriacao = rota_ ? rota_->dataCriacao : agora;
    // Every save leaves the route active, whatever the loaded one held.
    r.ativa = true;
    r.tipoFrequencia = tipoFrequencia_;
    r.diaSemana = diaSemana_;
    r.intervaloDias = intervaloDias_;
    r.diaMes = diaMes_;
    r.dataInicio = dataInicio_;
    if (!r.dataInicio && tipoFrequencia_ == TipoFrequenciaRota::aCadaXDias)
        r.dataInicio = agora;
    // Has to come after the frequency fields and the start date are set, because it is computed
    // from this same object.
    r.proximaExecucao = r.calcularProximaExecucao(clock_);
    return r;
}

// Returns true only once the transaction has completed. A call made while another save is running
// returns false without a message; failed validation leaves its texts in erros_ and notifies.
bool RouteFormController::salvar() {
    if (salvando_)
        return false;
    erros_ = validar();
    if (erros_.algum()) {
        notificar();
        return false;
    }
    salvando_ = true;
    notificar();
    bool ok = false;
    try {
        // The clock is read once, so a new route's creation date and all its stops carry the same
        // instant.
        const QDateTime agora = clock_.now();
        const Rota rota = montarRota(agora);
        const std::shared_ptr<Database> db = database_.database();
        // The row, the removal of the old stops and the new stops are one change: a stop that
        // fails to insert must not leave the route without its previous stops.
        const qint64 idRota = db->transaction([&] {
            qint64 id = 0;
            if (rota.id) {
                id = *rota.id;
                DatabaseRotas::updateRota(*db, rota);
                // The stops are replaced as a whole instead of compared, which also covers removed
                // and reordered clients.
                DatabaseRotas::deleteRotaClientesByRota(*db, id);
            } else {
                id = DatabaseRotas::insertRota(*db, rota);
            }
            // Numbers the stops from 1 without gaps: ids 7, 3, 9 are stored with order 1, 2, 3.
            int ordem = 0;
            for (const qint64 idCliente : clientesNaRota_)
                DatabaseRotas::insertRotaCliente(
                    *db, RotaCliente{
                             .idRota = id, .idCliente = idCliente, .ordem = ++ordem, .dataCriacao = agora});
            return id;
        });
        if (!rota_)
            qInfo().noquote() << "✅ [ROTA] Rota criada:" << idRota;
        ok = true;
    } catch (const std::exception &e) {
        emit mensagem(tr("Erro ao salvar rota: ") + errorText(e), false, 4000);
    }
    // Cleared before the success signals, so a slot connected to salvo already finds the
    // controller idle.
    salvando_ = false;
    notificar();
    if (ok) {
        emit mensagem(tr("Rota salva com sucesso!"), true, 4000);
        emit salvo();
    }
    return ok;
}
