// Whole synchronisation runs stopped on request (a system shutdown or logout) while the fake ERP
// keeps a request waiting: by parar() or by the service going, the run gives the request up and
// ends at once, at a safe point, incomplete and with no completion recorded; the next run brings
// and sends what is left, each record once.

#include "database/modules/DatabaseSyncControl.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/sync/SyncUploadsRun.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace uploadsrun;
using namespace std::chrono_literals;

// Far past the bound: a request that is waited out fails the test.
constexpr auto kEspera = ScriptedReply::kStall;
// From the stop to the run's end: libcurl looks at a waiting transfer about once a second; the
// bound leaves room for a busy machine and stays far short of the wait.
constexpr qint64 kLimiteMs = 20000;

enum class Modo { parar, destruir };

const char *nome(Modo modo) {
    return modo == Modo::parar ? "parar()" : "the service destroyed";
}

// Whether the request was for the application path `caminho` with `chave` = `valor` in its query.
bool pedido(const HttpRequest &request, const QString &caminho, const QString &chave, const QString &valor) {
    const QUrl url(request.url);
    return url.path() == FakeErpServer::appBase() + QLatin1Char('/') + caminho &&
           QUrlQuery(url).queryItemValue(chave) == valor;
}

class SyncStopTest : public SyncUploadsRun {
public:
    std::unique_ptr<SyncService> servico(const SyncOperations &ops) {
        return std::make_unique<SyncService>(
            SyncService::Services{db, rig.api, rig.auth, rateLimit, rig.clock, enderecoAtualizado,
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
            EXPECT_TRUE(QTest::qWaitFor([this] { return fim.has_value(); }, 60000));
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

    bool loginGuardado() {
        return rig.auth.obterUsuarioSalvoParaReautenticacao() == QStringLiteral("ana.erp");
    }

    QObject receptor;
    std::optional<SyncOutcome> fim;
    // The endpoint refresh of the run's connection check.
    std::function<bool()> enderecoAtualizado = [] { return false; };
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

    // Asked to stop once page 2, asked for early, came whole (nothing can give it up any more):
    // page 2 is not written either.
    sql("DELETE FROM produtos WHERE id_produto_hadrel > 100000");
    sql("DELETE FROM sync_control");
    fim.reset();
    std::unique_ptr<SyncService> service = servico(ops);
    SyncService *alvo = service.get();
    rig.onAnswer([alvo](const HttpRequest &r, const HttpResponse &) {
        if (pedido(r, QStringLiteral("produtos"), QStringLiteral("page"), QStringLiteral("2")))
            alvo->parar();
    });
    ASSERT_TRUE(service->iniciar({}, &receptor, {}, [this](const SyncOutcome &outcome) { fim = outcome; }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return fim.has_value(); }, 60000));
    rig.onAnswer({});
    service.reset();
    conferirInterrompida(Modo::parar);
    EXPECT_EQ(produtos(), 500);
    EXPECT_FALSE(db.getUltimaSincronizacao("produtos_api_since"));
}

// The server's health check keeps its answer: a stop gives the check up rather than wait out its
// 5 s (twice, with the address refreshed between), and the run ends stopped, not as a server
// that cannot be reached.
TEST_F(SyncStopTest, AStopDuringTheConnectionCheckGivesTheCheckUp) {
    enderecoAtualizado = [] { return true; };
    rig.erp.healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}).after(kEspera));
    const qint64 ms = pararDuranteEspera(SyncOperations{}, Modo::parar,
                                         [this] { return !rig.erp.http().requestsTo("/health").isEmpty(); });
    rig.erp.healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}));
    EXPECT_LT(ms, kLimiteMs);
    conferirInterrompida(Modo::parar);
    EXPECT_EQ(rig.erp.http().requestsTo("/health").size(), 1);
}

// A stop asked while a step runs that makes no request (it only counts, say) ends the run before
// the next step: none of the later steps runs, and the run is not recorded as complete.
TEST_F(SyncStopTest, AStopDuringAStepRunsNoFurtherStep) {
    SyncService *alvo = nullptr;
    QStringList etapas;
    SyncOperations ops;
    ops.sincronizarUsuarios = [&](const SyncStepContext &) {
        etapas.append(QStringLiteral("usuários"));
        alvo->parar();
        return SyncCount(1);
    };
    ops.sincronizarVendedores = [&](const SyncStepContext &) {
        etapas.append(QStringLiteral("vendedores"));
        return SyncCount(1);
    };
    const std::unique_ptr<SyncService> service = servico(ops);
    alvo = service.get();
    const SyncResult result = service->sincronizar({}, {});
    EXPECT_EQ(etapas, QStringList{"usuários"});
    EXPECT_EQ(result.mensagem, "Sincronização incompleta: interrompida pelo sistema.");
    EXPECT_FALSE(completa());
}

// A run that must log in again: no saved tokens (as after a refused refresh token), the ERP login
// saved. The server's login answers slowly and its refresh is held. A stop during the login gives
// it up; one right after its answer came is seen before the refresh. Either way the run ends at
// once, incomplete, having renewed and sent nothing, and the saved login stays (nothing refused
// it). The next run logs in when it has to and sends the order once.
TEST_F(SyncStopTest, AStopDuringTheLoginEndsTheRunAtOnceAndKeepsTheSavedLogin) {
    rig.erp.setAccount(QStringLiteral("ana.erp"), QStringLiteral("segredo1"));
    ASSERT_TRUE(rig.auth.login(QStringLiteral("ana.erp"), QStringLiteral("segredo1"))
                    .value(QStringLiteral("sucesso"))
                    .toBool());
    using O = SyncOperations;
    const SyncOperations ops = syncOnly(&O::enviarPedidos);
    const struct {
        const char *nome;
        bool durante; // the login still under way when stopped
    } casos[] = {{"during the login", true}, {"right after the login's answer came", false}};
    int rodada = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString codigo = QStringLiteral("LGN%1").arg(++rodada);
        const qint64 id = seed.pedidoFinalizado(codigo, rig.clock.now());
        sql("DELETE FROM drevant_tokens");
        sql("DELETE FROM sync_control");
        fim.reset();
        rig.erp.http().clearLog();
        rig.erp.delayRefresh(kEspera);
        qint64 ms = 0;
        if (c.durante) {
            rig.erp.delayLogin(3s);
            ms = pararDuranteEspera(ops, Modo::parar,
                                    [this] { return !rig.erp.appRequests("auth/login").isEmpty(); });
        } else {
            std::unique_ptr<SyncService> service = servico(ops);
            SyncService *alvo = service.get();
            rig.onAnswer([alvo](const HttpRequest &r, const HttpResponse &) {
                if (r.url.endsWith(QStringLiteral("/auth/login")))
                    alvo->parar();
            });
            QElapsedTimer relogio;
            relogio.start();
            ASSERT_TRUE(service->iniciar({.idPessoa = OrderSeed::kPessoaVendedor}, &receptor, {},
                                         [this](const SyncOutcome &outcome) { fim = outcome; }));
            EXPECT_TRUE(QTest::qWaitFor([this] { return fim.has_value(); }, 60000));
            ms = relogio.elapsed();
            rig.onAnswer({});
        }
        rig.erp.delayLogin(0ms);
        rig.erp.delayRefresh(0ms);
        EXPECT_LT(ms, kLimiteMs);
        conferirInterrompida(Modo::parar);
        EXPECT_EQ(rig.erp.appRequests("auth/login").size(), 1);
        EXPECT_TRUE(rig.erp.http().requestsTo("/api/v1/auth/refresh").isEmpty()) << "nothing renewed";
        EXPECT_EQ(escritas("POST", QStringLiteral("pedidos")), 0);
        EXPECT_TRUE(loginGuardado());
        EXPECT_EQ(db.getPedido(id)->status, "finalizado");

        rig.erp.http().clearLog();
        EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
        EXPECT_EQ(rig.erp.appRequests("auth/login").size(), c.durante ? 1 : 0)
            << "the tokens of a login whose answer came are kept";
        EXPECT_EQ(escritas("POST", QStringLiteral("pedidos")), 1);
        EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
        EXPECT_TRUE(db.getPedido(id)->sincronizado);
        EXPECT_TRUE(loginGuardado());
    }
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
