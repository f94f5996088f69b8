/*
 * Runs the day's visit round of one route: it loads the clients and the run, records an outcome
 * per client and steps to the next one. Loading goes from carregar through concluirInicio to
 * concluirCarga, with database work in workers and a question in between when the run was already
 * finished. Visit actions change the maps in memory first, notify, and then save a snapshot; the
 * next step waits for that save to end. Saves, skips, resets and the closing of a run share one
 * single-thread lane, so a later snapshot cannot be overtaken by an earlier one. Code after a
 * dialog or inside a form callback checks a QPointer first, because the controller may be gone by
 * then.
 */
#include "modules/route/controllers/ExecuteRouteController.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "shared/errors/PlainError.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QPointer>

namespace {

// The one lane of run writes: one thread, so writes run one at a time in the order asked.
QThreadPool &laneDeGravacao() {
    // Created on first use and not deleted, so no pool destructor runs at process exit.
    static QThreadPool *lane = [] {
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *lane;
}

// Guards the hook, which is set by one thread and read by the thread of the lane.
QMutex &ganchoMutex() {
    static QMutex mutex;
    return mutex;
}

ExecuteRouteController::GanchoGravacao &gancho() {
    static ExecuteRouteController::GanchoGravacao hook;
    return hook;
}

// Copies the hook under the lock and calls it after release. Calling it while locked would
// deadlock a hook that sets another hook, as the mutex is not recursive. An empty hook does
// nothing.
void chamarGancho(int linha) {
    ExecuteRouteController::GanchoGravacao hook;
    {
        QMutexLocker lock(&ganchoMutex());
        hook = gancho();
    }
    if (hook)
        hook(linha);
}

// Clients without an id all become 0 and so share one entry in the maps and sets.
qint64 idDe(const Cliente &cliente) {
    return cliente.id.value_or(0);
}

// One outcome row as a save writes it.
struct LinhaStatus {
    qint64 idCliente = 0;
    QString palavra;
    // Filled only for a semPedido outcome; the save compares it with the stored row to see whether
    // anything changed.
    std::optional<QString> justificativa;
};

} // namespace

// ---- StatusVisitas ----

std::optional<StatusVisita> StatusVisitas::value(qint64 idCliente) const {
    // No value means that no outcome is recorded yet, which the controller treats as pending.
    const auto it = valores_.constFind(idCliente);
    if (it == valores_.constEnd())
        return std::nullopt;
    return *it;
}

// The id enters the order list only the first time, so changing an outcome keeps its place: set
// for 7, 3 and 7 again leaves the order 7, 3.
void StatusVisitas::set(qint64 idCliente, StatusVisita status) {
    if (!valores_.contains(idCliente))
        ordem_.append(idCliente);
    valores_.insert(idCliente, status);
}

// Both containers are emptied together; an id left in only one of them would break the match
// between the order and the values.
void StatusVisitas::clear() {
    ordem_.clear();
    valores_.clear();
}

int StatusVisitas::count(StatusVisita status) const {
    int n = 0;
    for (const StatusVisita v : valores_)
        n += v == status ? 1 : 0;
    return n;
}

// ---- ExecuteRouteController ----

struct ExecuteRouteController::Inicio {
    // In the order of the route's stops. A stop whose client is not found is left out, so the list
    // can be shorter than the route.
    QList<Cliente> clientes;
    RotaExecucao execucao;
    QList<Pedido> pedidos; // read only for a finished run, for the reset question
};

// What the second stage hands to concluirCarga. Without a value, pedidos means that the orders
// were not read because no seller or store was selected; an empty list means they were read and
// there are none.
struct ExecuteRouteController::Resto {
    RotaExecucao execucao;
    // After a reset the rows are not read back: linhas stays empty and the position starts at 0.
    bool resetada = false;
    QList<RotaExecucaoStatus> linhas;
    std::optional<QList<Pedido>> pedidos;
};

// Only stores its arguments; carregar does the loading. The references are not owned, and the
// database helper is also used by the workers through a plain pointer, so it has to outlive them.
ExecuteRouteController::ExecuteRouteController(Rota rota, DatabaseHelper &database,
                                               AppStateProvider &appState, Clock &clock,
                                               ExecuteRouteDialogs &dialogs, OrderFormLauncher &pedidos,
                                               QObject *parent)
    : QObject(parent)
    , rota_(std::move(rota))
    , database_(database)
    , appState_(appState)
    , clock_(clock)
    , dialogs_(dialogs)
    , pedidos_(pedidos) {}

bool ExecuteRouteController::temSelecao() const {
    return appState_.vendedor().has_value() && appState_.loja().has_value();
}

// A client without an entry and a client with an empty entry both give no value.
std::optional<QString> ExecuteRouteController::justificativa(qint64 idCliente) const {
    return justificativas_.value(idCliente, std::nullopt);
}

// Skipped clients are counted inside the pending ones, not beside them. With 10 clients, 4 with an
// order, 2 without and 3 skipped, one of whom got an order later, the result is 6 visited, 4
// pending and 2 skipped.
ResumoExecucao ExecuteRouteController::resumo() const {
    ResumoExecucao r;
    r.clientes = int(clientes_.size());
    r.visitados = statusVisitas_.size();
    r.comPedido = statusVisitas_.count(StatusVisita::comPedido);
    r.semPedido = statusVisitas_.count(StatusVisita::semPedido);
    r.pendentes = r.clientes - r.visitados;
    for (const qint64 id : clientesPulados_)
        r.pulados += statusVisitas_.contains(id) ? 0 : 1;
    return r;
}

// Starts the first stage. The loading flag stays on until concluirCarga or falhaCarga clears it.
void ExecuteRouteController::carregar() {
    carregando_ = true;
    notificar();
    if (!rota_.id) {
        falhaCarga(PlainError(tr("Rota sem identificação")).textForm());
        return;
    }
    const qint64 idRota = *rota_.id;
    // Read once, so that finding today's run and creating it use the same day even if midnight
    // passes before the worker runs.
    const QDateTime agora = clock_.now();
    // The workers capture this pointer and plain values instead of the controller, whose members
    // belong to its own thread.
    DatabaseHelper *database = &database_;
    worker::run(
        this,
        [database, idRota, agora] {
            const std::shared_ptr<Database> db = database->database();
            Inicio inicio;
            for (const RotaCliente &parada : DatabaseRotas::getRotaClientesByRota(*db, idRota))
                if (std::optional<Cliente> cliente = DatabaseClientes::getCliente(*db, parada.idCliente))
                    inicio.clientes.append(*cliente);
            // A clock fixed at the captured moment, for the lookup of today's run.
            const ManualClock hoje(agora);
            // A run already started today is taken up again; only without one is a new run
            // inserted.
            if (std::optional<RotaExecucao> existente = DatabaseRotas::getRotaExecucaoHoje(*db, idRota, hoje))
                inicio.execucao = *existente;
            else
                inicio.execucao =
                    DatabaseRotas::inserirExecucaoDoDia(*db, idRota, agora.toLocalTime().date(), agora);
            if (inicio.execucao.finalizada)
                inicio.pedidos = DatabasePedidos::getPedidosByRota(*db, idRota);
            return inicio;
        },
        [this](WorkerOutcome<Inicio> outcome) {
            if (!outcome.ok())
                falhaCarga(errorText(outcome.error));
            else
                concluirInicio(std::move(*outcome.value));
        });
}

// Second stage, split by the state of the run. An open run goes on with its stored rows; a
// finished one is reopened only if the user agrees.
void ExecuteRouteController::concluirInicio(Inicio inicio) {
    const qint64 idRota = *rota_.id;
    // Read here, before the worker starts, so that the worker does not touch the application
    // state.
    const bool aplicarPedidos = temSelecao();
    DatabaseHelper *database = &database_;
    QList<Cliente> clientes = std::move(inicio.clientes);

    if (!inicio.execucao.finalizada) {
        const RotaExecucao execucao = inicio.execucao;
        worker::run(
            this,
            [database, idRota, execucao, aplicarPedidos] {
                const std::shared_ptr<Database> db = database->database();
                Resto resto;
                resto.execucao = execucao;
                resto.linhas = DatabaseRotas::getRotaExecucaoStatus(*db, *execucao.id);
                if (aplicarPedidos)
                    resto.pedidos = DatabasePedidos::getPedidosByRota(*db, idRota);
                return resto;
            },
            [this, clientes](WorkerOutcome<Resto> outcome) {
                if (!outcome.ok())
                    falhaCarga(errorText(outcome.error));
                else
                    concluirCarga(clientes, std::move(*outcome.value));
            });
        return;
    }

    QPointer<ExecuteRouteController> self(this);
    const bool resetar = dialogs_.confirmarReset(int(inicio.pedidos.size()));
    if (!self)
        return;
    // On refusal nothing is written and this load publishes neither clients nor run, so the
    // finished run stays as stored.
    if (!resetar) {
        emit fecharTela();
        return;
    }
    // Decides which rows survive the reset: a client with an order on this route keeps an outcome,
    // the others become pending again.
    QSet<qint64> comPedido;
    for (const Pedido &pedido : inicio.pedidos)
        comPedido.insert(pedido.idCliente);
    // The same run is reopened under its own id, at the first client, instead of a second run
    // being created for the day.
    RotaExecucao execucao = inicio.execucao;
    execucao.indiceAtual = 0;
    execucao.dataUltimaAtualizacao = clock_.now();
    execucao.finalizada = false;
    const QDateTime agora = execucao.dataUltimaAtualizacao;
    worker::run(
        this,
        [database, idRota, execucao, comPedido, agora, aplicarPedidos] {
            const std::shared_ptr<Database> db = database->database();
            // One transaction: a failure leaves the finished run and its rows as they were.
            db->transaction([&] {
                DatabaseRotas::updateRotaExecucao(*db, execucao);
                // Example: client 1 has an order and a row saying so, client 2 has an order but a
                // semPedido row, client 3 has no order. Row 1 is untouched and keeps its time, row
                // 2 is turned to comPedido with the new time and loses its reason, row 3 is
                // deleted. Skip rows follow the same rule.
                for (RotaExecucaoStatus linha : DatabaseRotas::getRotaExecucaoStatus(*db, *execucao.id)) {
                    if (!comPedido.contains(linha.idCliente)) {
                        DatabaseRotas::deleteRotaExecucaoStatus(*db, *linha.id);
                    } else if (linha.status != statusVisitaPalavra(StatusVisita::comPedido)) {
                        linha.status = statusVisitaPalavra(StatusVisita::comPedido);
                        linha.dataAtualizacao = agora;
                        linha.justificativa.reset();
                        DatabaseRotas::insertOrUpdateRotaExecucaoStatus(*db, linha);
                    }
                }
            });
            Resto resto;
            resto.execucao = execucao;
            resto.resetada = true;
            if (aplicarPedidos)
                resto.pedidos = DatabasePedidos::getPedidosByRota(*db, idRota);
            return resto;
        },
        [this, clientes](WorkerOutcome<Resto> outcome) {
            if (!outcome.ok())
                falhaCarga(errorText(outcome.error));
            else
                concluirCarga(clientes, std::move(*outcome.value));
        },
        &laneDeGravacao());
}

void ExecuteRouteController::concluirCarga(QList<Cliente> clientes, Resto resto) {
    // The list is published last, but the resume position is found on it.
    clientes_ = std::move(clientes);
    execucao_ = resto.execucao;
    // Everything from an earlier load goes first, since the loops below only add entries.
    statusVisitas_.clear();
    justificativas_.clear();
    pedidosPorCliente_.clear();
    pedidosSomenteConsulta_.clear();
    clientesPulados_.clear();
    indiceAtual_ = 0;
    if (!resto.resetada) {
        for (const RotaExecucaoStatus &linha : resto.linhas) {
            // A skip shares the table with the outcomes but is not one: the client goes to the
            // skipped set and stays pending.
            if (linha.status == QLatin1String(kPalavraPulado)) {
                clientesPulados_.insert(linha.idCliente);
                continue;
            }
            const std::optional<StatusVisita> status = statusVisitaDaPalavra(linha.status);
            if (!status)
                continue; // a word this version does not know
            statusVisitas_.set(linha.idCliente, *status);
            // An empty reason is treated like none, so the map holds only texts worth showing.
            if (*status == StatusVisita::semPedido && linha.justificativa && !linha.justificativa->isEmpty())
                justificativas_.insert(linha.idCliente, linha.justificativa);
        }
        // Has to come after the list and the outcomes are filled, because posicaoRetomada reads
        // both.
        indiceAtual_ = posicaoRetomada(resto.execucao.indiceAtual);
    }
    // Applied after the rows so that an order wins: a client stored as semPedido who has an order
    // ends up as comPedido.
    if (resto.pedidos)
        marcarPedidos(*resto.pedidos);
    carregando_ = false;
    notificar();
}

void ExecuteRouteController::marcarPedidos(const QList<Pedido> &pedidos) {
    // Newest first: a later (older) order overwrites, so a client keeps its oldest order.
    for (const Pedido &pedido : pedidos) {
        pedidosPorCliente_.insert(pedido.idCliente, pedido.id.value_or(0));
        // Set or removed along with each overwrite, so the mark describes the order that is kept
        // and not a newer one replaced by it.
        if (pedido.somenteConsulta())
            pedidosSomenteConsulta_.insert(pedido.idCliente);
        else
            pedidosSomenteConsulta_.remove(pedido.idCliente);
        statusVisitas_.set(pedido.idCliente, StatusVisita::comPedido);
    }
}

// The common end of a failed load. It clears the loading flag, as otherwise the screen would go on
// showing that it is loading.
void ExecuteRouteController::falhaCarga(const QString &texto) {
    carregando_ = false;
    mostrar(tr("Erro ao carregar clientes da rota: ") + texto, Cor::erro);
    notificar();
}

// Finds the client to resume at: the first without an outcome from the saved position on, then
// from the start of the list. With 5 clients, saved position 3, and outcomes for 0, 3 and 4, it
// gives 1. If all have outcomes, the saved position is used, cut to the list: 7 becomes 4.
int ExecuteRouteController::posicaoRetomada(int salva) const {
    const int n = int(clientes_.size());
    if (n == 0)
        return 0;
    const int s = std::max(salva, 0);
    for (int p = s; p < n; ++p)
        if (!temStatus(idDe(clientes_.at(p))))
            return p;
    // The saved position may lie past the end of a shortened list, hence the smaller of the two as
    // the limit.
    for (int p = 0; p < std::min(s, n); ++p)
        if (!temStatus(idDe(clientes_.at(p))))
            return p;
    // The position in use must lie within the list, also when the route has lost clients
    // since the run was saved.
    return std::min(s, n - 1);
}

// Queues a write of the run and all outcomes as they are now. The callback depois runs when the
// write has ended, also after a failure, so that the user can move on; without a run there is
// nothing to write and it runs at once.
void ExecuteRouteController::salvarEstadoExecucao(std::function<void()> depois) {
    if (!execucao_) {
        if (depois)
            depois();
        return;
    }
    RotaExecucao execucao = *execucao_;
    execucao.indiceAtual = indiceAtual_;
    execucao.dataUltimaAtualizacao = clock_.now();
    // The copy in memory takes the new position and time right away, without waiting for the
    // write.
    execucao_ = execucao;

    // The snapshot of this moment: later changes go into the next save.
    QList<LinhaStatus> linhas;
    linhas.reserve(statusVisitas_.size());
    for (const qint64 id : statusVisitas_.ids()) {
        const StatusVisita status = *statusVisitas_.value(id);
        // The reason goes only with semPedido. A text left in the map from before an order was
        // taken is thus not written.
        linhas.append({id, statusVisitaPalavra(status),
                       status == StatusVisita::semPedido ? justificativa(id) : std::nullopt});
    }
    DatabaseHelper *database = &database_;
    worker::run(
        this,
        [database, execucao, linhas] {
            const std::shared_ptr<Database> db = database->database();
            db->transaction([&] {
                DatabaseRotas::insertRotaExecucao(*db, execucao);
                // Leaves only the transaction's function: the run itself is written, but outcome
                // rows need its id to belong to.
                if (!execucao.id)
                    return;
                // Only the outcomes that changed get this save's time: an outcome recorded
                // earlier keeps the time it was recorded at.
                QHash<qint64, RotaExecucaoStatus> gravadas;
                for (const RotaExecucaoStatus &gravada :
                     DatabaseRotas::getRotaExecucaoStatus(*db, *execucao.id))
                    gravadas.insert(gravada.idCliente, gravada);
                for (int i = 0; i < linhas.size(); ++i) {
                    // Called with the row's index inside the transaction and before the
                    // comparison, so it is also reached for rows that turn out unchanged.
                    chamarGancho(i);
                    const LinhaStatus &linha = linhas.at(i);
                    const auto gravada = gravadas.constFind(linha.idCliente);
                    // Both the word and the reason must match for a row to be left alone. With
                    // three outcomes of which two are stored already, only the third is written. A
                    // stored skip word differs from any outcome, so it counts as changed.
                    if (gravada != gravadas.constEnd() && gravada->status == linha.palavra &&
                        gravada->justificativa == linha.justificativa)
                        continue;
                    DatabaseRotas::insertOrUpdateRotaExecucaoStatus(
                        *db, {.idExecucao = *execucao.id,
                              .idCliente = linha.idCliente,
                              .status = linha.palavra,
                              .dataAtualizacao = execucao.dataUltimaAtualizacao,
                              .justificativa = linha.justificativa});
                }
            });
        },
        [depois = std::move(depois)](WorkerOutcome<WorkerVoid> outcome) {
            // A failed save is not reported: the next one writes the whole state again.
            if (!outcome.ok())
                qWarning().noquote() << "⚠️ [ROTA] Estado da execução não gravado:"
                                     << errorText(outcome.error);
            // Reached on success and on failure alike.
            if (depois)
                depois();
        },
        &laneDeGravacao());
}

// Does not check the position; callers pass one that lies within the list. The move is shown at
// once and saved afterwards.
void ExecuteRouteController::irParaCliente(int posicao) {
    indiceAtual_ = posicao;
    notificar();
    salvarEstadoExecucao();
}

void ExecuteRouteController::perguntarFinalizarRota() {
    QPointer<ExecuteRouteController> self(this);
    const bool finalizar = dialogs_.oferecerFinalizar();
    // The pointer is tested first, because the dialog may have outlived the controller.
    if (self && finalizar)
        encerrarRota();
}

void ExecuteRouteController::mostrarResumo() {
    dialogs_.mostrarResumo(resumo());
}

// Closes the run after a confirmation that shows the totals. The screen is left only once the
// write has succeeded.
void ExecuteRouteController::encerrarRota() {
    QPointer<ExecuteRouteController> self(this);
    const bool encerrar = dialogs_.confirmarEncerrar(resumo());
    if (!self || !encerrar)
        return;
    // The changes go into a copy. If the write fails, execucao_ is still the open run, so the user
    // can try again and leaving the screen still saves it.
    std::optional<RotaExecucao> execucao = execucao_;
    const QDateTime agora = clock_.now();
    if (execucao) {
        execucao->dataUltimaAtualizacao = agora;
        execucao->finalizada = true;
    }
    const std::optional<qint64> idRota = rota_.id;
    DatabaseHelper *database = &database_;
    worker::run(
        this,
        [database, execucao, idRota, agora] {
            const std::shared_ptr<Database> db = database->database();
            db->transaction([&] {
                if (execucao)
                    DatabaseRotas::updateRotaExecucao(*db, *execucao);
                if (!idRota)
                    return;
                const ManualClock hoje(agora);
                const std::optional<RotaExecucao> deHoje =
                    DatabaseRotas::getRotaExecucaoHoje(*db, *idRota, hoje);
                // Today's run is read back within the same transaction; if it is still open after
                // the update, the finished copy is written by the insert as well.
                if (deHoje && !deHoje->finalizada && execucao)
                    DatabaseRotas::insertRotaExecucao(*db, *execucao);
            });
        },
        [this, execucao](WorkerOutcome<WorkerVoid> outcome) {
            if (!outcome.ok()) {
                mostrar(tr("Erro ao finalizar rota: ") + errorText(outcome.error), Cor::erro);
                return;
            }
            execucao_ = execucao;
            emit voltarAoInicio();
        },
        &laneDeGravacao());
}

// Keeps the position of an open run for the next load. A finished run is left as encerrarRota
// wrote it, and without a loaded run there is nothing to save.
void ExecuteRouteController::aoFecharTela() {
    if (execucao_ && !execucao_->finalizada)
        salvarEstadoExecucao();
}

// ---- Footer filter ----

QString ExecuteRouteController::filtroLabel(const std::optional<QString> &filtro) {
    if (filtro == QLatin1String("pendente"))
        return tr("Pendentes");
    if (filtro == QLatin1String("atendido"))
        return tr("Atendidos");
    if (filtro == QLatin1String("nao_atendido"))
        return tr("Não Atendidos");
    return {};
}

// A skipped client without an outcome still counts as "pendente", since skipping sets no status.
bool ExecuteRouteController::correspondeFiltro(const Cliente &cliente, const QString &filtro) const {
    const std::optional<StatusVisita> status = statusVisitas_.value(idDe(cliente));
    if (filtro == QLatin1String("pendente"))
        return !status;
    if (filtro == QLatin1String("atendido"))
        return status == StatusVisita::comPedido;
    if (filtro == QLatin1String("nao_atendido"))
        return status == StatusVisita::semPedido;
    // For any other filter word, clients pass unless their status is visitado; those without a
    // status pass too.
    return status != StatusVisita::visitado;
}

QList<Cliente> ExecuteRouteController::clientesFiltrados() const {
    if (!filtro_)
        return clientes_;
    QList<Cliente> lista;
    for (const Cliente &cliente : clientes_)
        if (correspondeFiltro(cliente, *filtro_))
            lista.append(cliente);
    return lista;
}

// Going from no filter to a filter moves the position to the first match. Switching between
// filters leaves the position alone, and so does a filter that matches nobody. The move is not
// saved here; the next save takes it along.
void ExecuteRouteController::escolherFiltro(std::optional<QString> filtro) {
    const bool umPorVez = !filtro_;
    filtro_ = std::move(filtro);
    if (umPorVez && filtro_) {
        for (int p = 0; p < clientes_.size(); ++p) {
            if (correspondeFiltro(clientes_.at(p), *filtro_)) {
                indiceAtual_ = p;
                break;
            }
        }
    }
    notificar();
}

void ExecuteRouteController::limparFiltro() {
    filtro_.reset();
    notificar();
}

// The position counts in the whole client list, not in the filtered one. A value outside it is
// ignored and the filter stays on.
void ExecuteRouteController::selecionarDaLista(int posicao) {
    if (posicao < 0 || posicao >= clientes_.size())
        return;
    indiceAtual_ = posicao;
    filtro_.reset();
    notificar();
}

// A client who stands at several stops is found at the first one; -1 means not on the route.
int ExecuteRouteController::posicaoDe(qint64 idCliente) const {
    for (int p = 0; p < clientes_.size(); ++p)
        if (idDe(clientes_.at(p)) == idCliente)
            return p;
    return -1;
}

// With the same client at positions 2 and 5, a current position of 5 is reported as 2. A position
// outside the list, such as 0 on an empty one, is returned unchanged.
int ExecuteRouteController::posicaoMostrada() const {
    if (indiceAtual_ < 0 || indiceAtual_ >= clientes_.size())
        return indiceAtual_;
    return posicaoDe(idDe(clientes_.at(indiceAtual_)));
}

// ---- Visit actions ----

bool ExecuteRouteController::algumSemStatus() const {
    for (const Cliente &cliente : clientes_)
        if (!temStatus(idDe(cliente)))
            return true;
    return false;
}

// Called once an outcome has been saved. It offers to finish when nobody is pending; otherwise it
// goes to the next stop, even if that one already has an outcome. At the last of 5 stops with
// client 1 still open, it shows the totals after marcarSemPedido and stays put after the order
// form.
void ExecuteRouteController::proximoPasso(bool aposSemPedido) {
    if (!algumSemStatus()) {
        perguntarFinalizarRota();
        return;
    }
    if (indiceAtual_ + 1 < clientes_.size())
        irParaCliente(indiceAtual_ + 1);
    else if (aposSemPedido)
        mostrarResumo();
}

// Opens the form with the client's known order, or for a new one. Only the order's id is kept in
// memory, so the order itself is read again each time.
void ExecuteRouteController::iniciarPedido(const Cliente &cliente) {
    if (!temSelecao()) {
        mostrar(tr("Selecione um vendedor e uma loja primeiro"), Cor::erro, 4000);
        return;
    }
    const auto conhecido = pedidosPorCliente_.constFind(idDe(cliente));
    if (conhecido == pedidosPorCliente_.constEnd()) {
        abrirFormulario(cliente, std::nullopt);
        return;
    }
    const qint64 idPedido = *conhecido;
    DatabaseHelper *database = &database_;
    worker::run(
        this, [database, idPedido] { return DatabasePedidos::getPedido(*database->database(), idPedido); },
        [this, cliente](WorkerOutcome<std::optional<Pedido>> outcome) {
            if (!outcome.ok())
                qWarning().noquote() << "⚠️ [ROTA] Pedido do cliente não lido:"
                                     << errorText(outcome.error);
            // An order deleted meanwhile (or unreadable) leaves a new order to take.
            abrirFormulario(cliente, outcome.ok() ? *outcome.value : std::nullopt);
        });
}

// Two callbacks come back from the form: onSaved records the order as soon as it is saved, and the
// result callback decides how to go on. Both hold a guarded pointer, since the form may outlast
// the controller.
void ExecuteRouteController::abrirFormulario(const Cliente &cliente, std::optional<Pedido> pedido) {
    QPointer<ExecuteRouteController> self(this);
    OrderFormLauncher::Abertura abertura;
    abertura.pedido = std::move(pedido);
    abertura.clienteInicial = cliente;
    abertura.idRota = rota_.id;
    abertura.onSaved = [self](const Pedido &salvo) {
        if (!self)
            return;
        // Marks the client straight away, so the outcome is saved even if the later reading of the
        // route's orders fails.
        self->pedidosPorCliente_.insert(salvo.idCliente, salvo.id.value_or(0));
        self->pedidosSomenteConsulta_.remove(salvo.idCliente); // saved: the form edits it
        self->statusVisitas_.set(salvo.idCliente, StatusVisita::comPedido);
        self->notificar();
        self->salvarEstadoExecucao();
    };
    const qint64 idCliente = idDe(cliente);
    pedidos_.abrir(std::move(abertura), [self, idCliente](OrderFormLauncher::Resultado resultado) {
        if (!self)
            return;
        if (resultado == OrderFormLauncher::Resultado::semPedido) {
            self->statusVisitas_.set(idCliente, StatusVisita::semPedido);
            // This path brings no reason, so one from an earlier answer must not stay attached to
            // the new outcome.
            self->justificativas_.remove(idCliente);
            self->notificar();
            self->salvarEstadoExecucao([self] {
                if (self)
                    self->proximoPasso(false);
            });
            return;
        }
        // With any other result, such as a form left without saving, the outcomes and the position
        // stay as they were.
        if (resultado != OrderFormLauncher::Resultado::salvo || !self->rota_.id)
            return;
        const qint64 idRota = *self->rota_.id;
        DatabaseHelper *database = &self->database_;
        // The orders are read again because a client can have several: marcarPedidos then restores
        // the oldest as the one to open, in place of the one onSaved just stored.
        worker::run(
            self.data(),
            [database, idRota] { return DatabasePedidos::getPedidosByRota(*database->database(), idRota); },
            [self](WorkerOutcome<QList<Pedido>> outcome) {
                if (outcome.ok())
                    self->marcarPedidos(*outcome.value);
                else
                    qWarning().noquote()
                        << "⚠️ [ROTA] Pedidos da rota não lidos:" << errorText(outcome.error);
                // Done also when the reading failed, so that the round goes on.
                self->notificar();
                self->salvarEstadoExecucao([self] {
                    if (self)
                        self->proximoPasso(false);
                });
            });
    });
}

// Cancelling the question changes nothing. An answer replaces an earlier outcome and its reason.
void ExecuteRouteController::marcarSemPedido(const Cliente &cliente) {
    QPointer<ExecuteRouteController> self(this);
    const std::optional<RespostaSemPedido> resposta = dialogs_.perguntarSemPedido(cliente);
    if (!self || !resposta)
        return;
    const qint64 id = idDe(cliente);
    statusVisitas_.set(id, StatusVisita::semPedido);
    justificativas_.insert(id, resposta->justificativa);
    notificar();
    // The next step waits for the save, because it may open the question of finishing, which
    // writes the run too.
    salvarEstadoExecucao([self] {
        if (self)
            self->proximoPasso(true);
    });
}

// Puts the current client aside and goes to another pending one. The client gets no outcome and so
// can be visited later.
void ExecuteRouteController::pularCliente() {
    if (indiceAtual_ < 0 || indiceAtual_ >= clientes_.size())
        return;
    const qint64 id = idDe(clientes_.at(indiceAtual_));
    clientesPulados_.insert(id);
    notificar();

    // Runs after the skip is written, or at once when there is no stored run. It uses the position
    // current at that moment, not the one at the tap.
    const auto seguir = [this, id] {
        int destino = -1;
        const auto livre = [&](int p) {
            const qint64 outro = idDe(clientes_.at(p));
            // Compares ids and not positions, so another stop of the same client is not chosen as
            // the destination.
            return outro != id && !temStatus(outro);
        };
        // Looks ahead first and then wraps to the start. With 5 clients, current position 3, and
        // outcomes for 4 and 0, the destination is 1.
        for (int p = indiceAtual_ + 1; p < clientes_.size() && destino < 0; ++p)
            if (livre(p))
                destino = p;
        for (int p = 0; p < indiceAtual_ && destino < 0; ++p)
            if (livre(p))
                destino = p;
        if (destino < 0) {
            mostrar(tr("Este é o único cliente pendente na rota."), Cor::aviso, 2000);
            return;
        }
        irParaCliente(destino);
        mostrar(tr("Cliente pulado. Clique em \"PULADOS\" para ver a lista."), Cor::roxo, 2000);
    };
    if (!execucao_ || !execucao_->id) {
        seguir();
        return;
    }
    const RotaExecucaoStatus linha{.idExecucao = *execucao_->id,
                                   .idCliente = id,
                                   .status = QString::fromLatin1(kPalavraPulado),
                                   .dataAtualizacao = clock_.now(),
                                   .justificativa = std::nullopt};
    DatabaseHelper *database = &database_;
    // Written as a single row here because salvarEstadoExecucao stores only outcomes and would
    // leave the skip out.
    worker::run(
        this,
        [database, linha] { DatabaseRotas::insertOrUpdateRotaExecucaoStatus(*database->database(), linha); },
        [seguir](WorkerOutcome<WorkerVoid> outcome) {
            // The skip stops here without a word: the client stays among the skipped.
            if (!outcome.ok()) {
                qWarning().noquote() << "⚠️ [ROTA] Cliente pulado não gravado:"
                                     << errorText(outcome.error);
                return;
            }
            seguir();
        },
        &laneDeGravacao());
}

QList<Cliente> ExecuteRouteController::clientesPuladosPendentes() const {
    QList<Cliente> lista;
    QSet<qint64> vistos;
    for (const Cliente &cliente : clientes_) {
        const qint64 id = idDe(cliente);
        // Leaves out skipped clients who got an outcome since, and lists a client with several
        // stops once, in route order.
        if (clientesPulados_.contains(id) && !temStatus(id) && !vistos.contains(id)) {
            vistos.insert(id);
            lista.append(cliente);
        }
    }
    return lista;
}

void ExecuteRouteController::mostrarClientesPulados() {
    const QList<Cliente> pulados = clientesPuladosPendentes();
    if (pulados.isEmpty()) {
        mostrar(tr("Nenhum cliente pulado pendente."), Cor::cinza, 4000);
        return;
    }
    QPointer<ExecuteRouteController> self(this);
    const std::optional<EscolhaPulado> escolha = dialogs_.escolherPulado(pulados);
    if (!self || !escolha)
        return;
    const int posicao = posicaoDe(escolha->idCliente);
    if (posicao < 0)
        return;
    // Moves before opening the order, so the chosen client is the current one when the form
    // reports back and proximoPasso counts on from there.
    irParaCliente(posicao);
    if (escolha->acao == EscolhaPulado::Acao::iniciarPedido)
        iniciarPedido(clientes_.at(posicao));
}

// Joins the parts that are present, without gaps for absent or empty ones: a street "Rua A",
// number "10" and city "Recife" give "Rua A, 10, Recife".
QString ExecuteRouteController::formatarEnderecoCompleto(const Cliente &cliente) {
    QStringList partes;
    for (const std::optional<QString> &parte :
         {cliente.endereco, cliente.numero, cliente.complemento, cliente.bairro, cliente.cidade, cliente.uf})
        if (parte && !parte->isEmpty())
            partes.append(*parte);
    if (cliente.cep && !cliente.cep->isEmpty())
        partes.append(QStringLiteral("CEP: ") + *cliente.cep);
    return partes.join(QStringLiteral(", "));
}

// Blocks the calling thread until the lane is empty. The lane is shared, so writes queued by other
// controllers are waited for too.
void ExecuteRouteController::aguardarGravacoes() {
    laneDeGravacao().waitForDone();
}

// Applies to all controllers of the process; an empty hook switches it off.
void ExecuteRouteController::setGanchoGravacaoParaTeste(GanchoGravacao hook) {
    QMutexLocker lock(&ganchoMutex());
    gancho() = std::move(hook);
}
