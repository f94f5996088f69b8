#pragma once

#include "modules/sync/models/SyncRun.h"
#include "modules/sync/services/SyncConnection.h"
#include "modules/sync/services/SyncOperations.h"
#include "services/PivraManagedAppUpdateDecision.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>

class DatabaseHelper;
class DrevantApiService;
class DrevantAuthService;
class StopFlag;
class SyncRateLimitService;

// One complete synchronisation with the ERP API server: the gates (configuration, connection
// with one endpoint refresh, tokens, mandatory update), then the 22 steps of the step table
// (SyncSteps.cpp) with a progress report before each, collecting their counters.
//
// One run at a time in the process: a start while a run is under way is refused at once.
// A service asked to stop (parar(), or its destruction) while its run is under way ends that run
// at its next safe point: between requests and between pages, never inside a page's
// transaction. A request in flight is given up rather than waited for (what the server made of a
// create whose answer is lost so is adopted by the next run, as after a lost connection). The run
// then ends incomplete ("interrompida pelo sistema") and records no completion.
// A run whose every step reached its end records its completion, whatever records it leaves
// refused or waiting (SyncResult); one with a step that stopped early records none.
// A step that lets a RateLimitException escape ends the run with the automatic-retry text and
// plans one rerun 15 minutes later (SyncRateLimitService); any other error a step lets escape
// ends the run unchanged, with the earlier steps' writes kept.
class SyncService : public QObject {
    Q_OBJECT
public:
    static QString mensagemConcluida() { return QStringLiteral("Sincronização concluída"); }
    static QString mensagemSemConfiguracao() {
        return QStringLiteral("Drevant nao definido pelo Pivra. Faca login novamente.");
    }
    static QString mensagemSemConexao() {
        return QStringLiteral(
            "Nao foi possivel conectar ao Drevant informado pelo Pivra. Faca login novamente "
            "para atualizar a empresa.");
    }
    static QString mensagemReconexaoFalhou() {
        return QStringLiteral(
            "Não foi possível reconectar ao servidor automaticamente. Informe usuário e senha.");
    }
    static QString mensagemSessaoExpirada() {
        return QStringLiteral("Sessão expirada. Informe usuário e senha para sincronizar.");
    }
    // A completed run that leaves records only waiting for the ERP (SyncResult::recusas) says
    // what they wait for: nothing to do about them.
    static QString mensagemConcluida(const QList<RegistroRecusado> &esperas);
    // A run that is not clean, in short: the steps named in `incompletos` stopped early
    // ("Estoque", "Cidades"), and the server refused the `recusados` records (how many per step
    // or part). Of the records the run names (`registros`), those that only wait for the ERP and
    // the office's values a change of the seller's replaced are named as the notice titles them
    // ("Uma alteração do escritório foi substituída pela sua."), as a completed run's message
    // names them. The records themselves, with what to do about each, are the home screen's notice
    // to list; when to try again is the screen's to say.
    static QString mensagemNaoConcluida(const QStringList &incompletos,
                                        const QList<std::pair<QString, int>> &recusados = {},
                                        const QList<RegistroRecusado> &registros = {});
    // How the run's message names its own end when it could not be recorded.
    static QString registroDaConclusao() { return QStringLiteral("Registro da sincronização"); }
    // How the message of a run stopped on request (a shutdown or logout of the system) says so.
    static QString interrompidaPeloSistema() { return QStringLiteral("interrompida pelo sistema"); }
    static QString mensagemEmAndamento() { return QStringLiteral("Uma sincronização já está em andamento."); }
    static QString mensagemAtualizacaoObrigatoria(const QString &versao);

    // What the gates and steps use. The endpoint refresh and the update check are functions so
    // that tests can script them.
    struct Services {
        DatabaseHelper &db;
        DrevantApiService &api;
        DrevantAuthService &auth;
        SyncRateLimitService &rateLimit;
        const Clock &clock;
        std::function<bool()> refreshEndpoint;                      // never throws; true: address current
        std::function<PivraManagedAppUpdateDecision()> checkUpdate; // may throw (ignored)
        SyncOperations operations;
    };

    // The process-wide database, ERP API client, token service, retry service and clock.
    explicit SyncService(QObject *parent = nullptr);
    explicit SyncService(Services services, QObject *parent = nullptr);
    // Stops a run under way on a worker (parar()) and waits for it to end.
    ~SyncService() override;

    // Runs on the calling thread (a worker) and returns the result, or throws what ended the
    // run. onProgress is called on this thread. The automatic retry after a rate limit reruns
    // through iniciar() with this service as receiver and the same onProgress.
    SyncResult sincronizar(const SyncRunArgs &args, const SyncProgressHandler &onProgress);

    // Starts a run on a worker and returns at once; false (nothing started) while a run is
    // under way. Progress and the end reach `receiver`'s thread through queued calls, and
    // nothing reaches a receiver that is gone. After a rate limit the rerun reports to the same
    // receiver and onProgress (its end is only logged); it does nothing when the service or the
    // receiver is gone by then.
    bool iniciar(const SyncRunArgs &args, QObject *receiver, SyncProgressHandler onProgress,
                 SyncFinishedHandler onFinished);

    // Asks this service's run under way, if any, to stop at its next safe point, and returns at
    // once; any thread may ask. The run ends with the result of a run stopped on request.
    // Answers whether a run was under way.
    bool parar();

    // Whether a run is under way in this process.
    static bool emAndamento();

    SyncConnection &connection() { return connection_; }

private:
    struct Retry {
        QPointer<SyncService> service;
        QPointer<QObject> receiver;
        SyncProgressHandler onProgress;
    };

    // The flag of a run about to start, installed as this service's current one.
    std::shared_ptr<StopFlag> novaParada();
    // The run has ended: nothing is left to stop.
    void terminarParada();
    SyncResult run(const SyncRunArgs &args, const SyncProgressHandler &report, const Retry &retry);
    SyncResult runGatesAndSteps(const SyncRunArgs &args, const SyncProgressHandler &report,
                                const Retry &retry);
    // What ended a run, for the log.
    static QString describeFailure(const std::exception &error);
    void runGates(const SyncRunArgs &args);
    SyncResult runSteps(const SyncRunArgs &args, const SyncProgressHandler &report);
    // Records a run's start or end under `chave`; false, with a log line, when it cannot.
    bool registrarMarco(const QString &chave, const Clock &clock, const char *qual);
    static bool acquire();
    static void release();

    Services services_;
    SyncConnection connection_;
    QList<QFuture<void>> workers_; // runs started here, waited for by the destructor
    std::mutex paradaMutex_;
    std::shared_ptr<StopFlag> parada_; // the run's under way
};
