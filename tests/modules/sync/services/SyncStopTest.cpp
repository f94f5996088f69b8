// Whole synchronisation runs stopped on request (a system shutdown or logout) while the fake ERP
// keeps a request waiting: by parar() or by the service going, the run gives the request up and
// ends at once, at a safe point, incomplete and with no completion recorded; the next run brings
// and sends what is left, each record once.

#include "database/modules/DatabaseSyncControl.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/sync/SyncUploadsRun.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace uploadsrun;
using namespace std::chrono_literals;

// Far past the bound: a request that is waited out fails the test.
constexpr auto kEspera = 30s;
// From the stop to the run's end: libcurl looks at a waiting transfer about once a second.
constexpr qint64 kLimiteMs = 3000;

enum class Modo { parar, destruir };

const char *nome(Modo modo) {
    return modo == Modo::parar ? "parar()" : "the service destroyed";
}

class SyncStopTest : public SyncUploadsRun {
public:
    std::unique_ptr<SyncService> servico(const SyncOperations &ops) {
        return std::make_unique<SyncService>(
            SyncService::Services{db, rig.api, rig.auth, rateLimit, rig.clock, [] { return false; },
                                  [] { return PivraManagedAppUpdateDecision{}; }, ops});
    }

    // Starts a run on a worker, as the home screen does, waits until `emEspera` says the server
    // holds the request it is waiting for, then asks for the stop. Returns how long the run took
    // to end after the request; `fim` is its end, none when the service went with it.
    qint64 pararDuranteEspera(const SyncOperations &ops, Modo modo, const std::function<bool()> &emEspera) {
        std::unique_ptr<SyncService> service = servico(ops);
        EXPECT_TRUE(
            service->iniciar({.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")},
                             &receptor, {}, [this](const SyncOutcome &outcome) { fim = outcome; }));
        EXPECT_TRUE(FakeErpServer::waitUntil(emEspera));
        QElapsedTimer relogio;
        relogio.start();
        if (modo == Modo::destruir) {
            service.reset();
        } else {
            EXPECT_TRUE(service->parar()) << "a run was under way";
            EXPECT_TRUE(QTest::qWaitFor([this] { return fim.has_value(); }, 10000));
            EXPECT_FALSE(service->parar()) << "nothing left to stop";
            service.reset();
        }
        return relogio.elapsed();
    }

    void conferirInterrompida(Modo modo) {
        EXPECT_FALSE(completa());
        EXPECT_FALSE(SyncService::emAndamento());
        if (modo == Modo::destruir) {
            EXPECT_FALSE(fim) << "nothing reaches a service that is gone";
            return;
        }
        ASSERT_TRUE(fim && fim->result) << "a run stopped on request ends with its result";
        EXPECT_FALSE(fim->result->sucesso);
        EXPECT_EQ(fim->result->mensagem, "Sincronização incompleta: interrompida pelo sistema.");
        EXPECT_EQ(fim->result->incompletos, QStringList{"interrompida pelo sistema"});
    }

    // The products the download brought (ERP ids of the generated catalogue).
    qint64 produtos() {
        return db.database()
            ->scalar("SELECT COUNT(*) FROM produtos WHERE id_produto_hadrel > 100000")
            .toLongLong();
    }

    QObject receptor;
    std::optional<SyncOutcome> fim;
};

// Products: page 1 written, page 2 kept waiting by the server (asked for early, while page 1 is
// written). The stop gives page 2 up: page 1 stays whole, nothing of page 2 is written, no
// watermark moves; the next run asks for the whole list again and completes.
TEST_F(SyncStopTest, AStopDuringADownloadPageEndsTheRunBetweenPages) {
    using O = SyncOperations;
    const SyncOperations ops = syncOnly(&O::sincronizarProdutos);
    FakeErpPagedList &lista =
        fakeerp::serveProdutos(rig.erp, FakeErpServer::generate(1200, fakeerp::produto));
    for (const Modo modo : {Modo::parar, Modo::destruir}) {
        SCOPED_TRACE(nome(modo));
        sql("DELETE FROM produtos WHERE id_produto_hadrel > 100000");
        sql("DELETE FROM sync_control");
        fim.reset();
        rig.erp.http().clearLog();
        lista.failPage(2, FakeErpPagedList::Fault::delay(kEspera));

        const qint64 ms = pararDuranteEspera(
            ops, modo, [this] { return rig.erp.appRequests("produtos").size() >= 2 && produtos() == 500; });
        EXPECT_LT(ms, kLimiteMs);
        conferirInterrompida(modo);
        EXPECT_EQ(produtos(), 500) << "page 1 whole, nothing of page 2";
        EXPECT_FALSE(db.getUltimaSincronizacao("produtos_api_since"));
        EXPECT_FALSE(db.getUltimaSincronizacao("produtos_last_full_sync"));
        EXPECT_EQ(rig.erp.appRequests("produtos").size(), 2) << "no page asked for after the stop";

        lista.clearFaults();
        EXPECT_EQ(syncRunResult(rig, rateLimit, ops).mensagem, "Sincronização concluída");
        EXPECT_EQ(produtos(), 1200);
        EXPECT_TRUE(completa());
    }

    // Asked to stop while page 2, asked for early, is on its way and answered at once: page 2
    // is not written either.
    sql("DELETE FROM produtos WHERE id_produto_hadrel > 100000");
    sql("DELETE FROM sync_control");
    fim.reset();
    std::unique_ptr<SyncService> service = servico(ops);
    SyncService *alvo = service.get();
    rig.erp.onRequest([alvo](const LoggedRequest &r) {
        if (r.path.endsWith("/produtos") && r.queryValue("page") == "2")
            alvo->parar();
    });
    ASSERT_TRUE(service->iniciar({}, &receptor, {}, [this](const SyncOutcome &outcome) { fim = outcome; }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return fim.has_value(); }, 10000));
    rig.erp.onRequest({});
    service.reset();
    conferirInterrompida(Modo::parar);
    EXPECT_EQ(produtos(), 500);
}

// Two finished orders; the server stores the first one sent and keeps its answer waiting. The
// stop gives the answer up and sends nothing more: the order stays as it was, with no error of
// the stop, and the other is not sent. The next run adopts the stored one by its code and sends
// the other: each order reaches the server once.
TEST_F(SyncStopTest, AStopDuringAnUploadLosesNothingAndTheNextRunSendsEachOrderOnce) {
    pedidos.setStallFor(kEspera);
    int rodada = 0;
    for (const Modo modo : {Modo::parar, Modo::destruir}) {
        SCOPED_TRACE(nome(modo));
        ++rodada;
        const QString codigos[] = {QStringLiteral("STP%1A").arg(rodada),
                                   QStringLiteral("STP%1B").arg(rodada)};
        const qint64 ids[] = {seed.pedidoFinalizado(codigos[0], rig.clock.now()),
                              seed.pedidoFinalizado(codigos[1], rig.clock.now())};
        sql("DELETE FROM sync_control");
        fim.reset();
        rig.erp.http().clearLog();
        pedidos.faultNext("POST", FakeErpPedidos::Fault::StallAfterCommit);
        const int antes = pedidos.count();

        using O = SyncOperations;
        const qint64 ms = pararDuranteEspera(syncOnly(&O::enviarPedidos), modo,
                                             [&] { return pedidos.count() == antes + 1; });
        EXPECT_LT(ms, kLimiteMs);
        conferirInterrompida(modo);
        EXPECT_EQ(escritas("POST", QStringLiteral("pedidos")), 1) << "nothing sent after the stop";
        for (const qint64 id : ids) {
            const Pedido p = *db.getPedido(id);
            EXPECT_EQ(p.status, "finalizado") << id;
            EXPECT_FALSE(p.sincronizado) << id;
            EXPECT_FALSE(p.erroEnvio) << p.erroEnvio.value_or(QString()).toStdString();
        }
        EXPECT_TRUE(db.getRegistrosRecusados(seed.loja, std::nullopt).isEmpty());

        rig.erp.http().clearLog();
        EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
        EXPECT_EQ(escritas("POST", QStringLiteral("pedidos")), 1) << "only the order not sent before";
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(pedidos.recordsWithCode(codigos[i]).size(), 1) << codigos[i].toStdString();
            EXPECT_TRUE(db.getPedido(ids[i])->sincronizado) << codigos[i].toStdString();
        }
    }
}

} // namespace
