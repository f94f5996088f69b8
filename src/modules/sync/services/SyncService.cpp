/*
 * Carries one synchronisation from the check that no other is running to its recorded end.
 * iniciar() hands the run to a worker and sincronizar() keeps it on the calling thread; both go
 * through run(), which logs the outcome, then runGatesAndSteps(), runGates() and runSteps(). One
 * process-wide atomic admits a single run across service objects, while a stop flag per service,
 * behind a mutex, lets another thread interrupt it. Taking the atomic comes before installing the
 * flag, and the flag is dropped before the atomic is freed. Failures travel as exceptions, while a
 * requested stop and leftovers from the steps become a SyncResult.
 */
#include "modules/sync/services/SyncService.h"

#include "database/modules/DatabaseRecusados.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncSteps.h"
#include "platform/StopFlag.h"
#include "services/AppUpdateRequiredException.h"
#include "services/DrevantApiService.h"
#include "services/DrevantAuthService.h"
#include "services/DrevantEndpointRefreshService.h"
#include "services/PivraManagedAppUpdateService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "utils/ErrorText.h"
#include "utils/LogText.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace {

// Shown as the total in the progress reports and log lines, while the loop in runSteps() follows
// the size of the step table. A step added to or taken from the table needs this number changed
// too.
constexpr int kTotalEtapas = 22;
// Held by the process rather than by an object, so two SyncService instances exclude each other as
// well.
std::atomic_bool runUnderWay{false};

} // namespace

QString SyncService::mensagemAtualizacaoObrigatoria(const QString &versao) {
    return QStringLiteral(
               "O app continua funcionando normalmente. Para sincronizar, é necessário atualizar para a "
               "versão ") +
           versao + QStringLiteral(". Baixe e instale a atualização para poder sincronizar.");
}

// services_ is declared before connection_ and so is filled first; connection_ is built from the
// member because the parameter has been moved from by then.
SyncService::SyncService(Services services, QObject *parent)
    : QObject(parent)
    , services_(std::move(services))
    , connection_(services_.db, services_.api) {}

// The workers use this object until their last line, so they have to end before the members go.
// The flag is raised first, otherwise the wait would last for the whole run. Calls still queued on
// this object are dropped with it.
SyncService::~SyncService() {
    parar();
    for (QFuture<void> &worker : workers_)
        worker.waitForFinished();
}

// The lock keeps terminarParada() from dropping the flag between the test and the raise. The flag
// stays installed until the run ends, so a second request during the same run also answers true.
bool SyncService::parar() {
    std::lock_guard lock(paradaMutex_);
    if (!parada_)
        return false;
    parada_->raise();
    return true;
}

// Called once the run is admitted, so it replaces no flag still in use. The run shares ownership,
// which keeps its flag alive after the member is reset.
std::shared_ptr<StopFlag> SyncService::novaParada() {
    auto parada = std::make_shared<StopFlag>();
    std::lock_guard lock(paradaMutex_);
    parada_ = parada;
    return parada;
}

void SyncService::terminarParada() {
    std::lock_guard lock(paradaMutex_);
    parada_.reset();
}

// A snapshot that may be out of date at once. Whether a run can start is settled by acquire(), not
// by asking here first.
bool SyncService::emAndamento() {
    return runUnderWay.load();
}

// exchange() sets the flag and returns its former value in one atomic step: false means this
// caller got the run, true that another holds it. A separate load and store would let two threads
// both pass.
bool SyncService::acquire() {
    return !runUnderWay.exchange(true);
}

// For the holder of a successful acquire(); called by anyone else, it would admit a second run
// beside the first.
void SyncService::release() {
    runUnderWay.store(false);
}

// The refusal is thrown before the guard below exists, so a refused call does not free the run
// that another caller holds.
SyncResult SyncService::sincronizar(const SyncRunArgs &args, const SyncProgressHandler &onProgress) {
    if (!acquire())
        throw PlainError(mensagemEmAndamento());
    // Frees the run on a return and on an exception alike. The flag goes first: if the run were
    // freed first, a new run could install its own flag and have it removed here, and parar()
    // could no longer reach it.
    struct Release {
        SyncService *service;
        ~Release() {
            service->terminarParada();
            SyncService::release();
        }
    } release{this};
    // StopFlag::throwIfRaised() is static and takes no flag, so the scope has to be in place on
    // this thread before run() starts.
    const StopFlag::Scope parada(novaParada());
    return run(args, onProgress, Retry{this, this, onProgress});
}

bool SyncService::iniciar(const SyncRunArgs &args, QObject *receiver, SyncProgressHandler onProgress,
                          SyncFinishedHandler onFinished) {
    // Admission is decided on the caller's thread, before any worker is queued, so of two quick
    // starts the second gets its false immediately. From here on the worker is the one that frees
    // the run.
    if (!acquire()) {
        qWarning().noquote() << "⚠️ [SYNC] Sincronização recusada: outra já está em andamento";
        return false;
    }
    // Becomes null when the receiver is destroyed. With a null receiver the run still takes place,
    // but nothing is delivered.
    const QPointer<QObject> target(receiver);
    // Runs on the receiver's thread, and only while the receiver lives.
    auto deliver = [this, target](std::function<void()> call) {
        // The call is posted to the service object and runs in the thread that object lives in.
        QMetaObject::invokeMethod(
            this,
            [target, call = std::move(call)] {
                // Tested at delivery, not when the worker posts the call, so a receiver destroyed
                // in between is skipped.
                if (target)
                    call();
            },
            Qt::QueuedConnection);
    };
    // Keeps the list from growing with every run. An earlier worker may have freed the run and
    // still be posting its last call; its future stays, for the destructor to wait on.
    workers_.removeIf([](const QFuture<void> &worker) { return worker.isFinished(); });
    // novaParada() is evaluated in the capture list, on the caller's thread, so a parar() right
    // after this method returns finds the flag even if the worker has not begun.
    workers_.append(
        QtConcurrent::run([this, args, target, onProgress, onFinished, deliver, parada = novaParada()] {
            SyncOutcome outcome;
            try {
                const StopFlag::Scope scope(parada);
                // deliver is captured by reference because this handler lives no longer than the
                // worker's body. The queued call outlives it and therefore copies onProgress and
                // progress.
                const SyncProgressHandler report = [&deliver, onProgress](const SyncProgress &progress) {
                    if (onProgress)
                        deliver([onProgress, progress] { onProgress(progress); });
                };
                outcome.result = run(args, report, Retry{this, target, onProgress});
            } catch (...) {
                // Keeps the exception with its real type, whatever it is, so that onFinished can
                // rethrow it on its own thread instead of losing it in the worker.
                outcome.error = std::current_exception();
            }
            // Same order as in sincronizar(): flag, then run. The end is posted after both, so
            // that an onFinished which starts another run is not refused because of this one.
            terminarParada();
            release();
            if (onFinished)
                deliver([onFinished, outcome] { onFinished(outcome); });
        }));
    return true;
}

// Logs how the run ended and how long it took. Errors pass on to the caller, but a requested stop
// becomes an ordinary result, so callers need not know StopFlag::Stopped.
SyncResult SyncService::run(const SyncRunArgs &args, const SyncProgressHandler &report, const Retry &retry) {
    QElapsedTimer elapsed;
    elapsed.start();
    // cancelarRetry also tells who started the run: the automatic rerun clears it in
    // runGatesAndSteps().
    qInfo().noquote() << "[SYNC] Sincronização iniciada"
                      << (args.cancelarRetry ? "pelo usuário" : "automaticamente");
    try {
        const SyncResult result = runGatesAndSteps(args, report, retry);
        if (result.sucesso)
            qInfo().noquote() << "✅ [SYNC]" << result.mensagem << "em" << elapsed.elapsed() << "ms";
        else
            qWarning().noquote() << "⚠️ [SYNC]" << result.mensagem << "em" << elapsed.elapsed() << "ms";
        return result;
    } catch (const std::exception &error) {
        qWarning().noquote() << "❌ [SYNC] Sincronização encerrada após" << elapsed.elapsed()
                             << "ms:" << describeFailure(error);
        // Rethrows the same object. Throwing `error` by name would slice it to std::exception and
        // hide the type that callers tell failures apart by.
        throw;
    } catch (const StopFlag::Stopped &) {
        // What the steps finished stays; the step under way left no page half written. Its
        // watermark, and the run's completion, are not written: the next run asks again.
        qWarning().noquote() << "⚠️ [SYNC] Sincronização interrompida a pedido do sistema após"
                             << elapsed.elapsed() << "ms";
        // Counters and refusals gathered before the stop were local to runSteps() and are gone
        // with the exception, so the result names the stop alone. This handler is reached as long
        // as Stopped does not derive from std::exception.
        const QStringList incompletos{interrompidaPeloSistema()};
        return SyncResult{.sucesso = false,
                          .mensagem = mensagemNaoConcluida(incompletos),
                          .detalhes = {},
                          .incompletos = incompletos};
    }
}

SyncResult SyncService::runGatesAndSteps(const SyncRunArgs &args, const SyncProgressHandler &report,
                                         const Retry &retry) {
    // Outside the try: a rate limit met while the token is renewed ends the run without planning a
    // rerun.
    runGates(args);
    try {
        return runSteps(args, report);
    } catch (const RateLimitException &) {
        // With cancelarRetry cleared, the rerun leaves the scheduled retry alone in runGates() and
        // is logged as automatic.
        SyncRunArgs again = args;
        again.cancelarRetry = false;
        // On the rate-limit service's thread, when the timer fires.
        services_.rateLimit.handleRateLimit(
            [retry, again] {
                // Retry holds weak pointers, so a pending timer keeps neither object alive; both
                // are looked at again when it fires.
                if (!retry.service || !retry.receiver) {
                    qWarning().noquote()
                        << "⚠️ [SYNC] Sincronização automática descartada: a tela que a pediu fechou";
                    return;
                }
                // The rerun has to be admitted like any other start, and goes through the gates
                // again. If it meets the limit too, it comes back through this handler with the
                // same receiver.
                const bool started = retry.service->iniciar(
                    again, retry.receiver, retry.onProgress, [](const SyncOutcome &outcome) {
                        // Without an error there is nothing to add: run() has already logged the
                        // result.
                        if (!outcome.error)
                            return;
                        // An exception_ptr can be read only by rethrowing it.
                        try {
                            std::rethrow_exception(outcome.error);
                        } catch (const std::exception &error) {
                            qWarning().noquote() << "⚠️ [SYNC] A sincronização automática falhou:"
                                                 << LogText::failure(error);
                        }
                    });
                if (!started)
                    qWarning().noquote()
                        << "⚠️ [SYNC] Sincronização automática não iniciada: outra em andamento";
            });
    }
}

// A dynamic_cast on a pointer gives null when the type does not match, so a type not listed here
// falls through to the general text.
QString SyncService::describeFailure(const std::exception &error) {
    if (const auto *rateLimit = dynamic_cast<const RateLimitException *>(&error))
        return QStringLiteral("limite de requisições: ") + rateLimit->mensagem();
    if (const auto *reauth = dynamic_cast<const DrevantReauthRequiredException *>(&error))
        return QStringLiteral("login necessário: ") + reauth->message();
    if (const auto *update = dynamic_cast<const AppUpdateRequiredException *>(&error))
        return QStringLiteral("atualização obrigatória: ") + update->message();
    return LogText::failure(error);
}

// Each gate either lets the run go on or throws what ends it, and no step has written anything
// yet. The order matters: tokens are worked on once the server answers, and the update check comes
// last.
void SyncService::runGates(const SyncRunArgs &args) {
    // Without this, a run started by the user would be followed by the rerun planned earlier. It
    // comes before the other gates, so the plan is dropped even if one of them then fails.
    if (args.cancelarRetry)
        services_.rateLimit.cancelScheduledRetry();

    if (!connection_.hasConfiguration())
        throw PlainError(mensagemSemConfiguracao());

    // At most two connection tests. If the first fails, the address is refreshed once, and the
    // second test takes place only if that succeeded; with no refresh the run ends here.
    if (!connection_.testConnection()) {
        bool refreshed = false;
        try {
            // An absent function counts as no refresh, as does one that throws, since refreshed
            // then keeps its false.
            refreshed = services_.refreshEndpoint && services_.refreshEndpoint();
        } catch (const std::exception &error) {
            qWarning().noquote() << "⚠️ [SYNC] Endereço do Drevant não atualizado:"
                                 << LogText::failure(error);
        }
        if (!refreshed || !connection_.testConnection())
            throw PlainError(mensagemSemConexao());
    }

    // The stop is looked at after each token call, so that it costs at most the call under way:
    // the login gives itself up at a stop (its answer lost, the device holds no token of it),
    // the refresh never does (a rotated token dropped would end the session).
    DrevantAuthService &auth = services_.auth;
    if (!auth.temTokensSalvos()) {
        const bool conectado = auth.tentarLoginAutomatico();
        // Has to come before conectado is tested: a login given up because of the stop also
        // answers false, and the user would be asked to sign in instead of the run ending as
        // stopped.
        StopFlag::throwIfRaised();
        if (!conectado)
            throw DrevantReauthRequiredException(mensagemReconexaoFalhou());
    }

    auth.carregarTokens();
    try {
        auth.refreshAccessToken();
    } catch (const RateLimitException &) {
        // These two types go on unchanged; the general handler below would log them and carry on
        // with the saved tokens.
        throw;
    } catch (const DrevantReauthRequiredException &) {
        throw;
    } catch (const std::exception &error) {
        // The decision rests on the wording, case included: "Token expirado" asks for a new login,
        // while a text without "expirado" lets the run go on. Rewording that error changes what
        // happens here.
        const QString text = QString::fromUtf8(error.what());
        if (text.contains(QLatin1String("expirado")))
            throw DrevantReauthRequiredException(mensagemSessaoExpirada());
        qWarning().noquote() << "⚠️ [SYNC] Renovação do token falhou; seguindo com os tokens salvos:"
                             << LogText::failure(error);
    }
    StopFlag::throwIfRaised();
    // Follows the refresh, so that the API client loads the tokens as the refresh left them.
    services_.api.carregarTokens(true);

    // Stays empty when there is no check function or the check throws, and the run then goes on:
    // only an answer that demands an update blocks it.
    std::optional<PivraManagedAppUpdateDecision> decision;
    try {
        if (services_.checkUpdate)
            decision = services_.checkUpdate();
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC] Verificação de atualização falhou:"
                             << LogText::failure(error);
    }
    // The message and the address both come from latest, so a forced update without it does not
    // block the run.
    if (decision && decision->forceUpdate && decision->latest)
        throw AppUpdateRequiredException(mensagemAtualizacaoObrigatoria(decision->latest->version),
                                         decision->latest->downloadUrl);
}

QString SyncService::mensagemConcluida(const QList<RegistroRecusado> &esperas) {
    if (esperas.isEmpty())
        return mensagemConcluida();
    return mensagemConcluida() + QStringLiteral(". ") + RegistroRecusado::tituloEsperas(esperas) +
           QStringLiteral(": nada a corrigir e nada a reenviar.");
}

// With no incomplete step and refusals of 2 for "Pedidos" and 1 for "Clientes", the text is
// "Sincronização com recusas. O servidor recusou 3 registros (Pedidos: 2, Clientes: 1)."
QString SyncService::mensagemNaoConcluida(const QStringList &incompletos,
                                          const QList<std::pair<QString, int>> &recusados,
                                          const QList<RegistroRecusado> &registros) {
    int total = 0;
    QStringList partes;
    for (const auto &[nome, quantos] : recusados) {
        total += quantos;
        partes.append(QStringLiteral("%1: %2").arg(nome).arg(quantos));
    }
    // An incomplete step outranks refusals in the opening. The last opening is for a run with
    // neither, which still left records needing someone's action.
    QString mensagem = !incompletos.isEmpty() ? QStringLiteral("Sincronização incompleta: ") +
                                                    incompletos.join(QStringLiteral(", ")) + QLatin1Char('.')
                       : total > 0 ? QStringLiteral("Sincronização com recusas.")
                                   : QStringLiteral("Sincronização com pendências.");
    // Added to an incomplete run's opening as well. The two texts go into one arg() call, so a
    // percent sign and digit inside a name are not taken for a placeholder.
    if (total > 0)
        mensagem += QStringLiteral(" O servidor recusou %1 %2 (%3).")
                        .arg(total)
                        .arg(total == 1 ? QStringLiteral("registro") : QStringLiteral("registros"),
                             partes.join(QStringLiteral(", ")));
    // Records that need an action are left out here; the message names only those that wait.
    QList<RegistroRecusado> esperas;
    for (const RegistroRecusado &r : registros)
        if (r.espera())
            esperas.append(r);
    if (!esperas.isEmpty())
        mensagem += QLatin1Char(' ') + RegistroRecusado::tituloEsperas(esperas) + QLatin1Char('.');
    return mensagem;
}

namespace {

// What the steps of a run left behind, each under the name the run's message gives it.
struct Pendencias {
    // Without duplicates, in the order the names first came up.
    QStringList incompletos;
    // One entry per name, with its counts added up.
    QList<std::pair<QString, int>> recusados;
    QList<RegistroRecusado> recusas;

    void incompleto(const QString &nome) {
        if (!incompletos.contains(nome))
            incompletos.append(nome);
    }
    // The records are kept before the count is looked at, so a record the server did not refuse
    // still arrives with a count of 0. Calls with 2 and then 1 for the same name leave a single
    // entry of 3.
    void recusa(const QString &nome, int quantos, const QList<RegistroRecusado> &nomeados = {}) {
        recusas.append(nomeados);
        if (quantos <= 0)
            return;
        for (auto &parte : recusados) {
            if (parte.first == nome) {
                parte.second += quantos;
                return;
            }
        }
        recusados.append({nome, quantos});
    }
};

} // namespace

// An answer of false and an exception from the database end the same way, in a log line and false.
// The caller decides what that means: ignored at the start of a run, an incomplete run at its end.
// `qual` serves the log alone.
bool SyncService::registrarMarco(const QString &chave, const Clock &clock, const char *qual) {
    try {
        if (services_.db.registrarSincronizacao(chave, clock))
            return true;
        qWarning().noquote() << "⚠️ [SYNC]" << qual << "da sincronização não registrado";
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC]" << qual
                             << "da sincronização não registrado:" << LogText::failure(error);
    }
    return false;
}

SyncResult SyncService::runSteps(const SyncRunArgs &args, const SyncProgressHandler &report) {
    SyncResult result{.sucesso = true, .mensagem = mensagemConcluida(), .detalhes = {}};
    // One set for the whole run, handed to each step by pointer, so ids put in by one step are
    // there for the later ones.
    QSet<qint64> idPessoasModificados;
    Pendencias pendencias;
    // A stop raised during the gates leaves before the start is recorded, so the marks of the
    // previous run stay as they were.
    StopFlag::throwIfRaised();
    // A run that ends early records no completion; its start, other than the last completion,
    // tells a copy of the file (a backup) that it was left incomplete, whatever its steps wrote.
    registrarMarco(SyncControlKeys::sincronizacaoIniciada, services_.clock, "Início");

    const QList<SyncStep> &steps = syncSteps();
    for (int i = 0; i < steps.size(); ++i) {
        StopFlag::throwIfRaised(); // between steps
        const SyncStep &step = steps.at(i);
        // Kept apart from the run's total so that the log line and the incomplete mark below speak
        // of this step alone.
        Pendencias daEtapa;
        // A step that covers several parts can ask for a context per part, and what it reports
        // then appears under that part's name. The callbacks refer to daEtapa and must not outlive
        // this pass of the loop.
        const auto contexto = [&](const QString &nome) {
            return SyncStepContext{services_.db,
                                   services_.api,
                                   services_.clock,
                                   args,
                                   [&daEtapa, nome] { daEtapa.incompleto(nome); },
                                   [&daEtapa, nome](int quantos, const QList<RegistroRecusado> &nomeados) {
                                       daEtapa.recusa(nome, quantos, nomeados);
                                   }};
        };
        const SyncStepContext context = contexto(step.nome);
        const auto notify = [&](SyncProgressDirection direction) {
            if (report)
                report(SyncProgress{step.label, i + 1, kTotalEtapas, direction});
        };
        // Steps that report for themselves get notify through stepRun and choose the moment and
        // direction; reporting here too would show them twice.
        if (!step.reportsItself)
            notify(step.direction);

        QElapsedTimer elapsed;
        elapsed.start();
        // Filled by position, so the order has to follow the fields of SyncStepRun.
        SyncStepRun stepRun{context, services_.operations,  notify,          contexto,
                            {},      &idPessoasModificados, &result.detalhes};
        // A step given as a plain operation yields one number, stored under its first counter, so
        // it has to declare at least one. If a step had both forms, the operation would win.
        if (step.operation)
            stepRun.values[step.counters.first()] =
                syncStepCount(services_.operations.*(step.operation), context);
        else if (step.run)
            step.run(stepRun);
        QStringList counts;
        // A counter the step did not fill is set to 0, so each declared counter appears in the
        // details and in the log.
        for (const QString &counter : step.counters) {
            result.detalhes.set(counter, stepRun.values.value(counter, 0));
            counts.append(counter + QLatin1Char('=') + QString::number(stepRun.values.value(counter, 0)));
        }
        int recusados = 0;
        // Only the counts are merged here. The records follow below, after being read again;
        // passing them here as well would list them twice.
        for (const auto &[nome, quantos] : std::as_const(daEtapa.recusados)) {
            recusados += quantos;
            pendencias.recusa(nome, quantos);
        }
        // An order the step met on several paths (download, upload, confirmation) is told once, as
        // the notice lists it now.
        try {
            // The database is read again only if at least one record names an order; otherwise the
            // list is taken as it is.
            const bool dePedidos =
                std::any_of(daEtapa.recusas.cbegin(), daEtapa.recusas.cend(),
                            [](const RegistroRecusado &r) { return r.pedidoNomeado.has_value(); });
            pendencias.recusas.append(
                dePedidos ? DatabaseRecusados::comoNoAviso(*services_.db.database(), daEtapa.recusas)
                          : daEtapa.recusas);
        } catch (const std::exception &error) {
            qWarning().noquote() << "⚠️ [SYNC] Registros da etapa não relidos:"
                                 << LogText::failure(error);
            // The records are kept as the step gave them. Dropping them could make a run that left
            // something to do read as clean.
            pendencias.recusas.append(daEtapa.recusas);
        }
        for (const QString &nome : std::as_const(daEtapa.incompletos))
            pendencias.incompleto(nome);
        if (recusados > 0)
            counts.append(QStringLiteral("recusados=%1").arg(recusados));
        const bool incompleto = !daEtapa.incompletos.isEmpty();
        // For example "[SYNC] Etapa 3/22 Estoque incompleta: total=5, recusados=1 (120 ms)".
        const QString linha = QStringLiteral("[SYNC] Etapa %1/%2 %3%4: %5 (%6 ms)")
                                  .arg(i + 1)
                                  .arg(kTotalEtapas)
                                  .arg(step.nome, incompleto ? QStringLiteral(" incompleta") : QString(),
                                       counts.join(QStringLiteral(", ")))
                                  .arg(elapsed.elapsed());
        if (incompleto || recusados > 0)
            qWarning().noquote() << "⚠️" << linha;
        else
            qInfo().noquote() << linha;
    }

    // A run with a step that stopped early did not bring or send everything: it records no
    // completion, the home screen keeps its last-synchronisation time and shows the
    // incomplete-run notice, and the next run asks again. A run whose every step reached its end
    // completed, whatever records it leaves: the server's refusals, answers for the office and
    // records kept back here wait for the seller or the office, and syncing again meets them as
    // they are. Its time moves; it is only no clean one, and its message and the records say so.
    // Records that only wait for the ERP leave nothing to do: such a run reads as clean and says
    // what they wait for.
    result.incompletos = pendencias.incompletos;
    result.recusados = pendencias.recusados;
    result.recusas = pendencias.recusas;
    // Returns before either mark below is written, leaving the start of this run newer than the
    // last completion. The refusals are already in the result, so the message can name them too.
    if (!result.incompletos.isEmpty()) {
        result.sucesso = false;
        result.mensagem = mensagemNaoConcluida(result.incompletos, result.recusados, result.recusas);
        return result;
    }
    // True for an empty list, so a run that left no records counts as clean.
    const bool soEsperas = std::all_of(result.recusas.cbegin(), result.recusas.cend(),
                                       [](const RegistroRecusado &r) { return r.espera(); });
    // With no refusals but one record that does not merely wait, this is false and the message
    // opens with "Sincronização com pendências.", yet the completion is still recorded below.
    result.sucesso = result.recusados.isEmpty() && soEsperas;
    result.mensagem = result.sucesso ? mensagemConcluida(result.recusas)
                                     : mensagemNaoConcluida({}, result.recusados, result.recusas);
    // An end that is not recorded is no completed run either: the home screen would show the
    // previous run's time and no notice. The start takes the completion's own time, so that any
    // later start, whatever the clock says by then, differs from it; it is written first, so that
    // a run whose end cannot be recorded whole leaves the two apart and reads as incomplete.
    const FixedClock fim(services_.clock.now());
    // The && stops at the first failure: if the start cannot be written, the completion is not
    // attempted.
    const bool registrado = registrarMarco(SyncControlKeys::sincronizacaoIniciada, fim, "Início") &&
                            registrarMarco(SyncControlKeys::sincronizacaoCompleta, fim, "Fim");
    // Overrides even a clean run. The refusals stay in the message, beside the name of the mark
    // that failed.
    if (!registrado) {
        result.sucesso = false;
        result.incompletos = {registroDaConclusao()};
        result.mensagem = mensagemNaoConcluida(result.incompletos, result.recusados, result.recusas);
    }
    return result;
}

// Services keeps references to these shared instances, so they have to outlive the service. The
// refresh and the update check are called when a gate needs them, not at construction.
SyncService::SyncService(QObject *parent)
    : SyncService(Services{DatabaseHelper::instance(), DrevantApiService::instance(),
                           DrevantAuthService::instance(), SyncRateLimitService::instance(), Clock::system(),
                           [] { return DrevantEndpointRefreshService().refreshFromPivra(); },
                           [] { return AppUpdateCheckService::check(); }, SyncOperations::standard()},
                  parent) {}
