#include "modules/route/controllers/ExecuteRouteController.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "shared/errors/PlainError.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"

#include <QDebug>
#include <QMutex>
#include <QPointer>

namespace {

// The one lane of run writes: one thread, so writes run one at a time in the order asked.
QThreadPool &laneDeGravacao() {
    static QThreadPool *lane = [] {
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *lane;
}

QMutex &ganchoMutex() {
    static QMutex mutex;
    return mutex;
}

ExecuteRouteController::GanchoGravacao &gancho() {
    static ExecuteRouteController::GanchoGravacao hook;
    return hook;
}

void chamarGancho(int linha) {
    ExecuteRouteController::GanchoGravacao hook;
    {
        QMutexLocker lock(&ganchoMutex());
        hook = gancho();
    }
    if (hook)
        hook(linha);
}

qint64 idDe(const Cliente &cliente) {
    return cliente.id.value_or(0);
}

// One outcome row as a save writes it.
struct LinhaStatus {
    qint64 idCliente = 0;
    QString palavra;
    std::optional<QString> justificativa;
};

} // namespace

// ---- StatusVisitas ----

std::optional<StatusVisita> StatusVisitas::value(qint64 idCliente) const {
    const auto it = valores_.constFind(idCliente);
    if (it == valores_.constEnd())
        return std::nullopt;
    return *it;
}

void StatusVisitas::set(qint64 idCliente, StatusVisita status) {
    if (!valores_.contains(idCliente))
        ordem_.append(idCliente);
    valores_.insert(idCliente, status);
}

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
    QList<Cliente> clientes;
    RotaExecucao execucao;
    QList<Pedido> pedidos; // read only for a finished run, for the reset question
};

struct ExecuteRouteController::Resto {
    RotaExecucao execucao;
    bool resetada = false;
    QList<RotaExecucaoStatus> linhas;
    std::optional<QList<Pedido>> pedidos;
};

ExecuteRouteController::ExecuteRouteController(Rota rota, DatabaseHelper &database,
                                               AppStateProvider &appState, Clock &clock,
                                               ExecuteRouteDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , rota_(std::move(rota))
    , database_(database)
    , appState_(appState)
    , clock_(clock)
    , dialogs_(dialogs) {}

bool ExecuteRouteController::temSelecao() const {
    return appState_.vendedor().has_value() && appState_.loja().has_value();
}

std::optional<QString> ExecuteRouteController::justificativa(qint64 idCliente) const {
    return justificativas_.value(idCliente, std::nullopt);
}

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

void ExecuteRouteController::carregar() {
    carregando_ = true;
    notificar();
    if (!rota_.id) {
        falhaCarga(PlainError(tr("Rota sem identificação")).textForm());
        return;
    }
    const qint64 idRota = *rota_.id;
    const QDateTime agora = clock_.now();
    DatabaseHelper *database = &database_;
    worker::run(
        this,
        [database, idRota, agora] {
            const std::shared_ptr<Database> db = database->database();
            Inicio inicio;
            for (const RotaCliente &parada : DatabaseRotas::getRotaClientesByRota(*db, idRota))
                if (std::optional<Cliente> cliente = DatabaseClientes::getCliente(*db, parada.idCliente))
                    inicio.clientes.append(*cliente);
            const ManualClock hoje(agora);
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

void ExecuteRouteController::concluirInicio(Inicio inicio) {
    const qint64 idRota = *rota_.id;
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
    if (!resetar) {
        emit fecharTela();
        return;
    }
    QSet<qint64> comPedido;
    for (const Pedido &pedido : inicio.pedidos)
        comPedido.insert(pedido.idCliente);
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
    statusVisitas_.clear();
    justificativas_.clear();
    pedidosPorCliente_.clear();
    clientesPulados_.clear();
    indiceAtual_ = 0;
    if (!resto.resetada) {
        for (const RotaExecucaoStatus &linha : resto.linhas) {
            if (linha.status == QLatin1String(kPalavraPulado)) {
                clientesPulados_.insert(linha.idCliente);
                continue;
            }
            const std::optional<StatusVisita> status = statusVisitaDaPalavra(linha.status);
            if (!status)
                continue; // a word this version does not know
            statusVisitas_.set(linha.idCliente, *status);
            if (*status == StatusVisita::semPedido && linha.justificativa && !linha.justificativa->isEmpty())
                justificativas_.insert(linha.idCliente, linha.justificativa);
        }
        indiceAtual_ = posicaoRetomada(resto.execucao.indiceAtual);
    }
    if (resto.pedidos) {
        // Newest first: a later (older) order overwrites, so a client keeps its oldest order.
        for (const Pedido &pedido : *resto.pedidos) {
            pedidosPorCliente_.insert(pedido.idCliente, pedido.id.value_or(0));
            statusVisitas_.set(pedido.idCliente, StatusVisita::comPedido);
        }
    }
    carregando_ = false;
    notificar();
}

void ExecuteRouteController::falhaCarga(const QString &texto) {
    carregando_ = false;
    mostrar(tr("Erro ao carregar clientes da rota: ") + texto, Cor::erro);
    notificar();
}

int ExecuteRouteController::posicaoRetomada(int salva) const {
    const int n = int(clientes_.size());
    if (n == 0)
        return 0;
    const int s = std::max(salva, 0);
    for (int p = s; p < n; ++p)
        if (!temStatus(idDe(clientes_.at(p))))
            return p;
    for (int p = 0; p < std::min(s, n); ++p)
        if (!temStatus(idDe(clientes_.at(p))))
            return p;
    // The position in use must lie within the list, also when the route has lost clients
    // since the run was saved.
    return std::min(s, n - 1);
}

void ExecuteRouteController::salvarEstadoExecucao(std::function<void()> depois) {
    if (!execucao_) {
        if (depois)
            depois();
        return;
    }
    RotaExecucao execucao = *execucao_;
    execucao.indiceAtual = indiceAtual_;
    execucao.dataUltimaAtualizacao = clock_.now();
    execucao_ = execucao;

    // The snapshot of this moment: later changes go into the next save.
    QList<LinhaStatus> linhas;
    linhas.reserve(statusVisitas_.size());
    for (const qint64 id : statusVisitas_.ids()) {
        const StatusVisita status = *statusVisitas_.value(id);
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
                if (!execucao.id)
                    return;
                for (int i = 0; i < linhas.size(); ++i) {
                    chamarGancho(i);
                    const LinhaStatus &linha = linhas.at(i);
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
            if (depois)
                depois();
        },
        &laneDeGravacao());
}

void ExecuteRouteController::irParaCliente(int posicao) {
    indiceAtual_ = posicao;
    notificar();
    salvarEstadoExecucao();
}

void ExecuteRouteController::perguntarFinalizarRota() {
    QPointer<ExecuteRouteController> self(this);
    const bool finalizar = dialogs_.oferecerFinalizar();
    if (self && finalizar)
        encerrarRota();
}

void ExecuteRouteController::mostrarResumo() {
    dialogs_.mostrarResumo(resumo());
}

void ExecuteRouteController::encerrarRota() {
    QPointer<ExecuteRouteController> self(this);
    const bool encerrar = dialogs_.confirmarEncerrar(resumo());
    if (!self || !encerrar)
        return;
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

void ExecuteRouteController::aoFecharTela() {
    if (execucao_ && !execucao_->finalizada)
        salvarEstadoExecucao();
}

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

void ExecuteRouteController::aguardarGravacoes() {
    laneDeGravacao().waitForDone();
}

void ExecuteRouteController::setGanchoGravacaoParaTeste(GanchoGravacao hook) {
    QMutexLocker lock(&ganchoMutex());
    gancho() = std::move(hook);
}
