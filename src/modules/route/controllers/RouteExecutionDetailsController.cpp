/*
 * Loads what the screen of one past run shows and derives its maps, counts and totals.
 * carregarDados makes every read in one worker task, which returns a single Lido; the completion
 * callback moves that into the members and emits changed. The other methods compute their result
 * from those lists at each call and cache nothing, so until a load has delivered they give empty
 * maps and zeros.
 */
#include "modules/route/controllers/RouteExecutionDetailsController.h"

#include "database/DatabaseHelper.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"

// What the reads gave, up to the one that failed.
struct RouteExecutionDetailsController::Lido {
    std::optional<Rota> rota;
    QList<Cliente> clientes;
    QList<RotaExecucaoStatus> status;
    QList<Pedido> pedidos;
    QString erro;
};

RouteExecutionDetailsController::RouteExecutionDetailsController(RotaExecucao execucao,
                                                                 DatabaseHelper &database, QObject *parent)
    : QObject(parent)
    , execucao_(std::move(execucao))
    , database_(database) {}

void RouteExecutionDetailsController::carregarDados() {
    carregando_ = true;
    emit changed();
    DatabaseHelper *database = &database_;
    const RotaExecucao execucao = execucao_;
    // The reading lambda captures the database pointer and a copy of the run instead of this, so
    // it touches no member while the screen may be reading them.
    worker::run(
        this,
        [database, execucao] {
            Lido lido;
            try {
                const std::shared_ptr<Database> db = database->database();
                lido.rota = DatabaseRotas::getRota(*db, execucao.idRota);
                // A stop whose client is no longer found is left out, so clientes_ can be shorter
                // than the list of stops.
                for (const RotaCliente &parada : DatabaseRotas::getRotaClientesByRota(*db, execucao.idRota))
                    if (std::optional<Cliente> cliente = DatabaseClientes::getCliente(*db, parada.idCliente))
                        lido.clientes.append(*cliente);
                if (execucao.id)
                    lido.status = DatabaseRotas::getRotaExecucaoStatus(*db, *execucao.id);
                lido.pedidos = DatabasePedidos::getPedidosByRota(*db, execucao.idRota);
            } catch (...) {
                // The exception becomes text here instead of leaving the lambda, so a failure in
                // the orders read still delivers the route, clients and outcomes already in lido.
                lido.erro = errorText(std::current_exception());
            }
            return lido;
        },
        [this](WorkerOutcome<Lido> outcome) {
            carregando_ = false;
            Lido lido;
            // A failed outcome carries no value: lido then holds only the error text, and the
            // moves below empty the lists.
            if (outcome.ok())
                lido = std::move(*outcome.value);
            else
                lido.erro = errorText(outcome.error);
            rota_ = std::move(lido.rota);
            clientes_ = std::move(lido.clientes);
            statusExecucao_ = std::move(lido.status);
            pedidos_ = std::move(lido.pedidos);
            if (!lido.erro.isEmpty())
                emit erro(tr("Erro ao carregar detalhes: ") + lido.erro);
            emit changed();
        });
}

QHash<qint64, StatusVisita> RouteExecutionDetailsController::statusMap() const {
    QHash<qint64, StatusVisita> mapa;
    for (const RotaExecucaoStatus &linha : statusExecucao_)
        if (const std::optional<StatusVisita> status = statusVisitaDaPalavra(linha.status))
            mapa.insert(linha.idCliente, *status);
    return mapa;
}

QHash<qint64, QString> RouteExecutionDetailsController::justificativasMap() const {
    QHash<qint64, QString> mapa;
    for (const RotaExecucaoStatus &linha : statusExecucao_)
        if (linha.status == QLatin1String("sem_pedido") && linha.justificativa)
            mapa.insert(linha.idCliente, *linha.justificativa);
    return mapa;
}

QHash<qint64, Pedido> RouteExecutionDetailsController::pedidosMap() const {
    QHash<qint64, Pedido> mapa;
    for (const Pedido &pedido : pedidos_)
        mapa.insert(pedido.idCliente, pedido);
    return mapa;
}

int RouteExecutionDetailsController::comPedido() const {
    int n = 0;
    for (const RotaExecucaoStatus &linha : statusExecucao_)
        n += linha.status == QLatin1String("com_pedido") ? 1 : 0;
    return n;
}

int RouteExecutionDetailsController::semPedido() const {
    int n = 0;
    for (const RotaExecucaoStatus &linha : statusExecucao_)
        n += linha.status == QLatin1String("sem_pedido") ? 1 : 0;
    return n;
}

double RouteExecutionDetailsController::valorTotalPedidos() const {
    double total = 0.0;
    for (const Pedido &pedido : pedidos_)
        total += pedido.valorTotal;
    return total;
}

double RouteExecutionDetailsController::progresso() const {
    // The casts avoid integer division: 3 rows over 4 clients give 0.75, and 5 rows over 4 give
    // 1.25.
    return clientes_.isEmpty() ? 0.0 : double(atendidos()) / double(clientes_.size());
}

QString RouteExecutionDetailsController::dinheiro(double valor) {
    return QStringLiteral("R$ ") + QString::number(valor, 'f', 2);
}

QString RouteExecutionDetailsController::dataHora(const QDateTime &quando) {
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}
