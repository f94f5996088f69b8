// What a seller waits for a save made while a first synchronisation of the large tenant runs.
// The run (SyncService with every step) goes on a worker thread into an empty database, from the
// fake ERP server on loopback; meanwhile this thread, as the screens do, saves in turn a new
// client (the client form's save: the row, an address, a phone, an e-mail and the store link)
// and a new order of five items (the order form's save), one every 100 to 600 ms, during the
// price download and the complete-data batch, where the download's write-ahead log grows fastest.
// The pause lets the log grow between saves as it does between a seller's saves. A save's time is
// its wait for the connection (a page being written) plus its own work and its commit, which
// waits for the disk.
//
// Usage: SaveDuringSyncBench [runs] [scale]   (default 5 runs of the whole tenant; scale 0.1 is a
//        tenth of every long list)
// Prints, per run and step, the saves made and their median, 90th percentile and worst time, and
// the run's own time; then each step's figures over all runs. Exits 2 when a save failed.
//
// On a slow disk: with the library of bench/slowsync preloaded, every disk sync takes a fixed
// delay longer (TARNELO_SLOW_SYNC_MS, default 30), and each step also prints what its saves
// waited beyond their own syncs (a save's time less the time its thread spent in syncs):
//   LD_PRELOAD=build/bench/libtarnelo_slow_sync.so build/bench/SaveDuringSyncBench 3

#include "database/DatabaseHelper.h"
#include "modules/client/services/ClienteFormSalvamento.h"
#include "modules/order/OrderFormController.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpTenantGrande.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// The steps whose saves are timed, by the start of their progress label.
const QList<QString> &timedSteps() {
    static const QList<QString> steps{QStringLiteral("Sincronizando preços de produtos"),
                                      QStringLiteral("Sincronizando dados completos de clientes")};
    return steps;
}

// This thread's time in disk syncs so far, in nanoseconds, when the slow-disk library is preloaded;
// else always 0.
long long syncWaitNs() {
    using Reading = long long (*)();
    static const auto reading = reinterpret_cast<Reading>(dlsym(RTLD_DEFAULT, "tarnelo_sync_wait_ns"));
    return reading ? reading() : 0;
}

// One save's time, and what it waited beyond its own thread's disk syncs.
struct SaveTime {
    double ms = 0;
    double beyondSyncsMs = 0;
};

// Times a save from its start to the end of its commit.
class SaveTimer {
public:
    SaveTimer()
        : syncsBefore_(syncWaitNs()) {
        timer_.start();
    }
    SaveTime stop() const {
        const double ms = double(timer_.nsecsElapsed()) / 1e6;
        return {ms, ms - double(syncWaitNs() - syncsBefore_) / 1e6};
    }

private:
    long long syncsBefore_;
    QElapsedTimer timer_;
};

// The save times of one step, in milliseconds.
struct Waits {
    QList<double> ms;
    QList<double> beyondSyncsMs;

    void add(const SaveTime &time) {
        ms.append(time.ms);
        beyondSyncsMs.append(time.beyondSyncsMs);
    }
    void add(const Waits &other) {
        ms.append(other.ms);
        beyondSyncsMs.append(other.beyondSyncsMs);
    }

    double at(double fraction) const {
        if (ms.isEmpty())
            return 0;
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(qMin(sorted.size() - 1, qsizetype(fraction * double(sorted.size()))));
    }
    double worst() const { return ms.isEmpty() ? 0 : *std::max_element(ms.cbegin(), ms.cend()); }
    QString text() const {
        QString line = QStringLiteral("%1 saves, median %2 ms, 90% %3 ms, worst %4 ms")
                           .arg(ms.size())
                           .arg(at(0.5), 0, 'f', 1)
                           .arg(at(0.9), 0, 'f', 1)
                           .arg(worst(), 0, 'f', 1);
        if (syncWaitNs() > 0 && !beyondSyncsMs.isEmpty())
            line += QStringLiteral(", worst beyond its own syncs %1 ms")
                        .arg(*std::max_element(beyondSyncsMs.cbegin(), beyondSyncsMs.cend()), 0, 'f', 1);
        return line;
    }
};

// The saves a seller makes: the client and order forms' own, on rows the run has written.
class Seller {
public:
    explicit Seller(DatabaseHelper &db)
        : db_(db)
        , appState_(preferences_, db, Clock::system()) {}

    // Once the stores, sellers, users, clients and products are down (before the prices).
    void prepare() {
        Database &connection = *db_.database();
        appState_.setUsuarioLogado(db_.getUsuarioByUsuario(QStringLiteral("ana")), false);
        appState_.setLoja(db_.getLoja(
            connection.scalar(QStringLiteral("SELECT id FROM lojas WHERE codigo = '1'")).toLongLong()));
        appState_.setVendedor(db_.getVendedorByPessoa(fakeerp::kVendedorPessoa));
        itens_.clear();
        connection.forEachRowValues(QStringLiteral("SELECT id FROM produtos ORDER BY id LIMIT 5"), {},
                                    [&](const QVariantList &row) {
                                        PedidoItem item;
                                        item.idProduto = row[0].toLongLong();
                                        item.quantidade = 2;
                                        item.precoUnitario = 10;
                                        item.valorTotal = 20;
                                        itens_.append(item);
                                    });
    }

    // One save, timed from the call to its return, a client first; false when it failed.
    bool save(SaveTime &time) {
        ++saves_;
        return saves_ % 2 ? saveClient(time) : saveOrder(time);
    }

private:
    bool saveClient(SaveTime &time) {
        ClienteFormDados dados;
        dados.razaoSocial = QStringLiteral("Cliente salvo durante a sincronização %1").arg(saves_);
        dados.tipoPessoa = QStringLiteral("F");
        EnderecoCliente endereco;
        endereco.endereco = QStringLiteral("Rua das Flores");
        endereco.numero = QStringLiteral("%1").arg(saves_);
        endereco.cidade = QStringLiteral("Campinas");
        endereco.uf = QStringLiteral("SP");
        endereco.cep = QStringLiteral("13010-000");
        dados.enderecos = {endereco};
        TelefoneCliente telefone;
        telefone.telefone = QStringLiteral("(19) 3333-%1").arg(1000 + saves_ % 9000);
        dados.telefones = {telefone};
        EmailCliente email;
        email.email = QStringLiteral("cliente%1@exemplo.com.br").arg(saves_);
        dados.emails = {email};
        const SaveTimer timer;
        try {
            const qint64 id =
                ClienteFormSalvamento::salvar(db_, dados, std::nullopt, appState_.loja(), Clock::system())
                    .idCliente;
            time = timer.stop();
            // The orders go to a client of the store: the form offers the store's clients only.
            if (!cliente_)
                cliente_ = db_.getCliente(id);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "client save failed: %s\n", error.what());
            return false;
        }
        return true;
    }

    bool saveOrder(SaveTime &time) {
        // The form is filled before the seller presses save; only the save is timed.
        OrderFormController form({.clienteInicial = cliente_}, appState_, db_, Clock::system());
        form.carregarDados();
        form.selecionarTipoPedido(TipoPedido::bonificacao);
        form.setItens(itens_);
        const SaveTimer timer;
        const bool saved = form.salvarPedido().has_value();
        time = timer.stop();
        if (!saved)
            std::fprintf(stderr, "order save failed\n");
        return saved;
    }

    DatabaseHelper &db_;
    InMemoryPreferenceStore preferences_;
    AppStateProvider appState_;
    std::optional<Cliente> cliente_;
    QList<PedidoItem> itens_;
    int saves_ = 0;
};

struct RunResult {
    qint64 runMs = 0;
    QList<Waits> waits; // one per timed step
    bool failed = false;
};

RunResult runWithSaves(ErpClientRig &rig, SyncRateLimitService &rateLimit) {
    DatabaseHelper &db = DatabaseHelper::instance();
    db.resetLocalDatabase();
    rig.pointAtFake();
    rig.signIn();
    RunResult result;
    result.waits.resize(timedSteps().size());

    std::mutex labelMutex;
    QString label;
    std::atomic<bool> done{false};
    QElapsedTimer runTimer;
    runTimer.start();
    std::thread worker([&] {
        SyncService service(SyncService::Services{
            db, rig.api, rig.auth, rateLimit, Clock::system(), [] { return true; },
            [] { return PivraManagedAppUpdateDecision{}; }, SyncOperations::standard()});
        try {
            service.sincronizar({.idPessoa = fakeerp::kVendedorPessoa}, [&](const SyncProgress &progress) {
                std::lock_guard lock(labelMutex);
                label = progress.label;
            });
        } catch (const std::exception &error) {
            std::fprintf(stderr, "the run failed: %s\n", error.what());
            result.failed = true;
        }
        result.runMs = runTimer.elapsed();
        done = true;
    });

    Seller seller(db);
    bool prepared = false;
    QRandomGenerator pause(20261215);
    while (!done) {
        QString current;
        {
            std::lock_guard lock(labelMutex);
            current = label;
        }
        const auto step = std::find_if(timedSteps().cbegin(), timedSteps().cend(),
                                       [&](const QString &start) { return current.startsWith(start); });
        if (step != timedSteps().cend()) {
            if (!prepared) {
                seller.prepare();
                prepared = true;
            }
            SaveTime time;
            if (seller.save(time))
                result.waits[step - timedSteps().cbegin()].add(time);
            else
                result.failed = true;
        }
        QThread::msleep(100 + pause.bounded(501));
    }
    worker.join();
    return result;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const double scale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 1.0;

    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    ErpClientRig rig;
    rig.erp.healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}));
    fakeerp::serveTenantGrande(rig.erp, fakeerp::TenantGrande::scaled(scale));
    SyncRateLimitService rateLimit(rig.preferences, Clock::system());

    QList<Waits> all(timedSteps().size());
    bool failed = false;
    for (int run = 1; run <= runs; ++run) {
        const RunResult result = runWithSaves(rig, rateLimit);
        failed = failed || result.failed;
        std::printf("run %d: %lld ms\n", run, static_cast<long long>(result.runMs));
        for (qsizetype s = 0; s < timedSteps().size(); ++s) {
            std::printf("  %-44s %s\n", qPrintable(timedSteps().at(s)),
                        qPrintable(result.waits.at(s).text()));
            all[s].add(result.waits.at(s));
        }
    }
    std::printf("all runs:\n");
    for (qsizetype s = 0; s < timedSteps().size(); ++s)
        std::printf("  %-44s %s\n", qPrintable(timedSteps().at(s)), qPrintable(all.at(s).text()));
    DatabaseHelper::instance().closeAndReset();
    return failed ? 2 : 0;
}
