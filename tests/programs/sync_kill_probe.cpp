// Started by the synchronisation kill test: runs one first (or next) synchronisation of the data
// directory it is given against the fake ERP server on a loopback port, as the application
// would, and may be killed at any moment. Prints "concluida" when the run returned.
//
//   sync_kill_probe DATA_DIR PORT SELLER_PERSON_ID
//   sync_kill_probe DATA_DIR PORT SELLER_PERSON_ID --sinais
//                                   (the run on a worker under the application's event loop,
//                                   which the system's stop requests end, as main does; prints
//                                   the run's message when it ends by itself)
//   sync_kill_probe DATA_DIR PORT SELLER_PERSON_ID --sinais --login
//                                   (the same for a run that must log in again: no tokens, the
//                                   ERP login "vendedor" / "segredo1" saved)
//   sync_kill_probe DATA_DIR        (only opens the database, making it when missing)
#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "platform/CurlHttpClient.h"
#include "platform/InMemorySecureStore.h"
#include "platform/PreferenceStore.h"
#include "platform/Sleeper.h"
#include "platform/StopSignals.h"
#include "services/DrevantApiService.h"
#include "services/DrevantAuthService.h"
#include "shared/EncryptionService.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include <execinfo.h>
#include <unistd.h>

namespace {

// A crash says which signal ended the probe and where, on its output (which the test shows when
// the process does not end normally), then ends it as the signal would.
extern "C" void onCrash(int signal) {
    char line[32];
    const int length = std::snprintf(line, sizeof line, "\nsinal %d\n", signal);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size_t(length));
    void *frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char **argv) {
    void *warm[1]; // backtrace loads what it needs at its first call: not inside the handler
    ::backtrace(warm, 1);
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, onCrash);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool sinais = args.size() >= 4 && args.at(3) == QStringLiteral("--sinais");
    const bool login = sinais && args.size() == 5 && args.at(4) == QStringLiteral("--login");
    if (args.size() != 3 && args.size() != 1 && !(sinais && (args.size() == 4 || login)))
        return 2;
    qputenv("TARNELO_DATA_DIR", args.at(0).toUtf8());
    DatabaseHelper &db = DatabaseHelper::instance();
    db.database();
    if (args.size() == 1)
        return 0;
    if (!db.getConfigPostgres())
        db.insertConfigPostgres(ConfigPostgres{.host = QStringLiteral("127.0.0.1"),
                                               .port = args.at(1).toInt(),
                                               .cnpj = QStringLiteral("12.345.678/0001-99"),
                                               .dataCriacao = QDateTime::currentDateTime()});
    CurlHttpClient http;
    InMemorySecureStore secureStore;
    PreferenceStore &preferences = PreferenceStore::instance();
    DrevantApiService api(http, Clock::system(), Sleeper::system(), secureStore);
    DrevantAuthService auth(api, http, Clock::system(), preferences, secureStore);
    api.setAuthService(&auth);
    if (login) {
        // As after a refused refresh token: the run's gate logs in with the saved login.
        db.database()->execute(QStringLiteral("DELETE FROM drevant_tokens"));
        const EncryptionService encryption(secureStore);
        preferences.setString(DrevantAuthService::keyUsuario(),
                              encryption.encrypt(QStringLiteral("vendedor")));
        preferences.setString(DrevantAuthService::keySenha(), encryption.encrypt(QStringLiteral("segredo1")));
    } else {
        auth.usarSessaoPivra(QStringLiteral("access-0"), QStringLiteral("refresh-0"));
    }
    SyncRateLimitService rateLimit(preferences, Clock::system());
    SyncService service(SyncService::Services{db, api, auth, rateLimit, Clock::system(), [] { return true; },
                                              [] { return PivraManagedAppUpdateDecision{}; },
                                              SyncOperations::standard()});
    if (sinais) {
        StopSignals::install();
        service.iniciar({.idPessoa = args.at(2).toLongLong()}, &app, {}, [](const SyncOutcome &outcome) {
            std::printf("%s\n", outcome.result ? qPrintable(outcome.result->mensagem) : "falhou");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return app.exec(); // the service, going, stops its run and waits for it
    }
    try {
        service.sincronizar({.idPessoa = args.at(2).toLongLong()}, [](const SyncProgress &) {});
    } catch (const std::exception &error) {
        std::printf("falhou: %s\n", error.what());
        return 1;
    }
    std::printf("concluida\n");
    return 0;
}
