/*
 * Reads the runs of a date window in a worker task and publishes them through changed(). A filter
 * change stores its dates and starts a load, which turns them into a window, raises geracao_ and
 * collects the runs and their routes in a local list. The first function given to the worker
 * captures no `this`; the second one updates the members, and does so only while its number is
 * still the current one.
 */
#include "modules/route/controllers/RouteHistoryController.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"

#include <QMutex>

namespace {

QMutex &ganchoMutex() {
    static QMutex mutex;
    return mutex;
}

std::function<void(int)> &gancho() {
    static std::function<void(int)> hook;
    return hook;
}

QString dia(const QDate &data) {
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

RouteHistoryController::RouteHistoryController(DatabaseHelper &database, Clock &clock, QObject *parent)
    : QObject(parent)
    , database_(database)
    , clock_(clock) {}

// Adds exactly 365 days, so across a 29 February the date falls one day short: 10 March 2027 gives
// 9 March 2028.
QDate RouteHistoryController::limiteSuperior(const QDateTime &agora) {
    return agora.addSecs(31'536'000).date();
}

RouteHistoryController::Janela RouteHistoryController::janela(const std::optional<QDate> &inicio,
                                                              const std::optional<QDate> &fim,
                                                              const QDateTime &agora) {
    if (inicio && fim)
        return {*inicio, *fim};
    if (inicio)
        return {*inicio, limiteSuperior(agora)};
    if (fim)
        return {limiteInferior(), *fim};
    // Goes back 30 days of 86,400 seconds: on 31 March the window is 1 March to 31 March.
    return {agora.addSecs(-2'592'000).date(), agora.date()};
}

QString RouteHistoryController::chipTexto() const {
    if (dataInicio_ && dataFim_)
        return dia(*dataInicio_) + QStringLiteral(" - ") + dia(*dataFim_);
    if (dataFim_)
        return tr("Até ") + dia(*dataFim_);
    if (dataInicio_)
        return tr("A partir de ") + dia(*dataInicio_);
    return {};
}

void RouteHistoryController::carregarExecucoes() {
    carregando_ = true;
    emit changed();
    const int geracao = ++geracao_;
    const Janela j = janela(dataInicio_, dataFim_, clock_.now());
    DatabaseHelper *database = &database_;
    worker::run(
        this,
        [database, j, geracao] {
            std::function<void(int)> hook;
            {
                QMutexLocker lock(&ganchoMutex());
                // Copied under the lock but called after it is released, so a hook that blocks
                // does not hold up setGanchoCargaParaTeste or another load.
                hook = gancho();
            }
            if (hook)
                hook(geracao);
            const std::shared_ptr<Database> db = database->database();
            QList<Linha> linhas;
            QHash<qint64, std::optional<Rota>> rotas;
            for (const RotaExecucao &execucao : DatabaseRotas::getExecucoesByPeriodo(*db, j.inicio, j.fim)) {
                // Tests for the key, not the value: a route that was not found is stored as an
                // empty optional, so it too is looked up just once.
                if (!rotas.contains(execucao.idRota))
                    rotas.insert(execucao.idRota, DatabaseRotas::getRota(*db, execucao.idRota));
                linhas.append({execucao, rotas.value(execucao.idRota)});
            }
            return linhas;
        },
        [this, geracao](WorkerOutcome<QList<Linha>> outcome) {
            if (geracao != geracao_)
                return; // a later load is under way; its answer is the one to show
            // Reached on success and on failure alike. After a failure execucoes_ keeps the
            // previous list.
            carregando_ = false;
            if (outcome.ok())
                execucoes_ = std::move(*outcome.value);
            else
                emit erro(tr("Erro ao carregar histórico: ") + errorText(outcome.error));
            emit changed();
        });
}

void RouteHistoryController::limparFiltros() {
    dataInicio_.reset();
    dataFim_.reset();
    emit changed();
    carregarExecucoes();
}

void RouteHistoryController::aplicarFiltros(std::optional<QDate> inicio, std::optional<QDate> fim) {
    dataInicio_ = inicio;
    dataFim_ = fim;
    carregarExecucoes();
}

void RouteHistoryController::setGanchoCargaParaTeste(std::function<void(int)> hook) {
    QMutexLocker lock(&ganchoMutex());
    gancho() = std::move(hook);
}
