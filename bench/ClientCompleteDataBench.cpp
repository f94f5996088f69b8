// A first synchronisation of a tenant's clients and their complete data (addresses, phones,
// e-mails, responsible persons, authorised payment forms, conditions and price tables), three
// ways, each into an empty database, from the fake ERP server on loopback:
//   - uninterrupted;
//   - the complete-data requests all answered 500, then one clean run;
//   - the run stopped right after the client download, then one clean run.
// The two interrupted ways must end holding every line of complete data the uninterrupted one
// holds. The run has the steps that matter here: the client download, the price tables (the
// authorisations point at them) and the complete-data batch.
//
// The uninterrupted run's complete-data batch is set against a bare replay of its own requests:
// the same bodies posted again, one after the other, through the same HTTP layer and JSON reader,
// writing nothing. Their ratio is what the batch adds to pulling and parsing its answers.
//
// Usage: ClientCompleteDataBench [clients]   (default 2,000)
// Prints what the tenant holds, each run's time in the client download and in the
// complete-data batch, the bare replay, and what each interrupted way misses (nothing, when all
// is well).

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/erp/FakeErpReferenceData.h"
#include "support/sync/ClientDataSnapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

struct Times {
    double download = 0;
    double batch = 0;
    double batchCpu = 0; // the batch's own thread: less swayed by a busy machine than the wall time
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QString countsText(const QMap<QString, int> &counts) {
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
    return parts.join(QStringLiteral(", "));
}

class Bench {
public:
    explicit Bench(int clientes) {
        rig.erp.healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}));
        rig.signIn();
        fakeerp::addClientes(store, dados, clientes);
        fakeerp::serveTabelasPreco(rig.erp, FakeErpServer::generate(10, fakeerp::tabelaPreco));
    }

    // One run into the current database; `stopAfterDownload` ends it with an error right after
    // the client download.
    Times run(bool stopAfterDownload) {
        Times times;
        const SyncOperations standard = SyncOperations::standard();
        SyncOperations ops;
        ops.sincronizarClientes = [&](const SyncStepContext &c) {
            QElapsedTimer timer;
            timer.start();
            auto result = standard.sincronizarClientes(c);
            times.download = double(timer.nsecsElapsed()) / 1e6;
            return result;
        };
        if (stopAfterDownload)
            ops.enviarEnderecosPendentes = [](const SyncStepContext &) -> int {
                throw std::runtime_error("interrompida depois do download de clientes");
            };
        ops.sincronizarTabelasPreco = standard.sincronizarTabelasPreco;
        ops.sincronizarDadosCompletos = [&](const SyncStepContext &c, const QSet<qint64> &modificados) {
            QElapsedTimer timer;
            timer.start();
            const double cpu = threadCpuMs();
            auto result = standard.sincronizarDadosCompletos(c, modificados);
            times.batch = double(timer.nsecsElapsed()) / 1e6;
            times.batchCpu = threadCpuMs() - cpu;
            return result;
        };
        SyncService service(SyncService::Services{DatabaseHelper::instance(), rig.api, rig.auth, rateLimit,
                                                  rig.clock, [] { return false; },
                                                  [] { return PivraManagedAppUpdateDecision{}; }, ops});
        try {
            service.sincronizar({}, {});
        } catch (const std::exception &error) {
            if (!stopAfterDownload)
                std::fprintf(stderr, "the run failed: %s\n", error.what());
        }
        return times;
    }

    void freshDatabase() {
        DatabaseHelper::instance().resetLocalDatabase();
        rig.pointAtFake();
        rig.signIn(); // the tokens live in the database
        rig.erp.http().clearLog();
    }

    // Posts the batch requests made since the log was cleared again, answers parsed and dropped.
    Times bareReplay() {
        const QString path = QStringLiteral("clientes/dados-completos-batch");
        const QList<LoggedRequest> requests = rig.erp.appRequests(path);
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        qsizetype clientes = 0;
        for (const LoggedRequest &request : requests)
            clientes += rig.api.post(path, request.jsonBody())
                            .value(QLatin1StringView("data"))
                            .toObject()
                            .value(QLatin1StringView("clientes"))
                            .toArray()
                            .size();
        const Times times{.batch = double(timer.nsecsElapsed()) / 1e6, .batchCpu = threadCpuMs() - cpu};
        if (clientes == 0)
            std::fprintf(stderr, "the replay brought no client\n");
        return times;
    }

    QStringList snapshot() { return clientDataSnapshot(*DatabaseHelper::instance().database()); }
    int requests() { return int(dados.requests().size()); }

    ErpClientRig rig;
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    fakeerp::FakeErpClientStore store{rig.erp};
    fakeerp::FakeErpDadosCompletos dados{rig.erp};
};

void print(const char *name, const Times &t, int requests) {
    std::printf("  %-28s client download %8.1f ms, complete-data batch %8.1f ms (cpu %.1f ms, %d requests)\n",
                name, t.download, t.batch, t.batchCpu, requests);
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.warning=false"));
    const int clientes = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;

    Bench bench(clientes);
    std::printf("Tenant of %d clients\n", clientes);

    bench.freshDatabase();
    const Times inteira = bench.run(false);
    const QStringList esperado = bench.snapshot();
    std::printf("Uninterrupted first synchronisation holds: %s\n",
                qPrintable(countsText(clientDataCounts(esperado))));
    print("run", inteira, bench.requests());
    const Times bare = bench.bareReplay();
    std::printf("  %-28s %8.1f ms (cpu %.1f ms); the batch takes %.2fx its bare pull and parse (cpu %.2fx)\n",
                "bare replay of its requests", bare.batch, bare.batchCpu, inteira.batch / bare.batch,
                inteira.batchCpu / bare.batchCpu);

    struct Way {
        const char *name;
        std::function<void()> before;
        bool stopAfterDownload;
        std::function<void()> after;
    };
    const Way ways[] = {
        {"Complete-data requests answered 500, then a clean run",
         [&] { bench.dados.failWith(FakeErpServer::failureReply(500, "INTERNAL", "Falha interna")); }, false,
         [&] { bench.dados.failWith(std::nullopt); }},
        {"Stopped after the client download, then a clean run", [] {}, true, [] {}},
    };
    int diferentes = 0;
    for (const Way &way : ways) {
        std::printf("%s\n", way.name);
        bench.freshDatabase();
        way.before();
        const Times primeira = bench.run(way.stopAfterDownload);
        print("interrupted run", primeira, bench.requests());
        way.after();
        bench.rig.erp.http().clearLog();
        const Times segunda = bench.run(false);
        print("clean run", segunda, bench.requests());
        const QString diferenca = clientDataDifference(esperado, bench.snapshot());
        std::printf("  against the uninterrupted run: %s\n",
                    diferenca.isEmpty() ? "the same" : qPrintable(diferenca));
        diferentes += !diferenca.isEmpty();
    }
    std::printf("%s\n", diferentes == 0 ? "Every line of complete data arrived."
                                        : "The complete data differs after the clean run.");
    return diferentes == 0 ? 0 : 1;
}
