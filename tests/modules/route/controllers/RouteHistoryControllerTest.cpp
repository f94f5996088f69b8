/*
 * Checks how the run history is loaded, filtered and listed, and how the details of one run are
 * counted, both against a seeded database. A load finishes after the call that starts it, so a
 * test waits until carregando() turns false and then reads the result. The history tests use a
 * clock fixed at 5 March 2025, which sets the default date window, and a hook that can make a
 * numbered load fail or wait. The details tests store status rows and orders first, then open a
 * controller on the stored run.
 */
#include "modules/route/controllers/RouteHistoryController.h"
#include "modules/route/controllers/RouteExecutionDetailsController.h"

#include "support/route/RotaSeed.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

const QDate kHoje(2025, 3, 5);

void apagarRota(RotaSeed &seed, qint64 idRota) {
    seed.db->execute("PRAGMA foreign_keys = OFF");
    seed.db->execute("DELETE FROM rotas WHERE id = ?", {idRota});
    seed.db->execute("PRAGMA foreign_keys = ON");
}

class RouteHistoryControllerTest : public testing::Test {
protected:
    // The hook is static and may refer to locals of the finished test, so it is cleared first. The
    // pool is then drained while the seed member still exists.
    void TearDown() override {
        RouteHistoryController::setGanchoCargaParaTeste({});
        QThreadPool::globalInstance()->waitForDone();
    }

    void esperar(RouteHistoryController &c) {
        // qWaitFor keeps the event loop running, so queued results can arrive. A failed ASSERT
        // leaves just this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.carregando(); }, 60000));
    }
    // The listed runs as "route name dd/MM/yyyy", rows without a route left out.
    static QStringList lista(const RouteHistoryController &c) {
        QStringList linhas;
        for (const RouteHistoryController::Linha &l : c.execucoes())
            if (l.rota)
                linhas << l.rota->nome + " " + l.execucao.dataExecucao.toString("dd/MM/yyyy");
        return linhas;
    }

    RotaSeed seed;
    ManualClock clock{QDateTime(kHoje, QTime(10, 0))};
};

TEST_F(RouteHistoryControllerTest, TheDateWindowFollowsTheFilter) {
    const qint64 rota = seed.rota("R", {});
    // The days lie on both sides of the limits: 30 days before 5 March 2025 is 3 February, so 2
    // February is out; a year ahead is 5 March 2026, so 6 March 2026 is out.
    for (const QDate &dia : {QDate(2001, 5, 1), QDate(2025, 2, 2), QDate(2025, 2, 3), QDate(2025, 2, 10),
                             QDate(2025, 2, 11), QDate(2025, 3, 5), QDate(2026, 1, 1), QDate(2026, 3, 6)})
        seed.execucao(rota, dia);
    struct Caso {
        const char *nome;
        std::optional<QDate> inicio;
        std::optional<QDate> fim;
        QStringList esperado;
        QString chip;
    };
    const QList<Caso> casos = {
        {"no dates: the last 30 days",
         std::nullopt,
         std::nullopt,
         {"R 05/03/2025", "R 11/02/2025", "R 10/02/2025", "R 03/02/2025"},
         ""},
        {"one day", QDate(2025, 2, 10), QDate(2025, 2, 10), {"R 10/02/2025"}, "10/02/2025 - 10/02/2025"},
        {"start after end", QDate(2025, 3, 1), QDate(2025, 2, 1), {}, "01/03/2025 - 01/02/2025"},
        {"start only: to a year from today",
         QDate(2025, 3, 1),
         std::nullopt,
         {"R 01/01/2026", "R 05/03/2025"},
         "A partir de 01/03/2025"},
        {"end only: from 2000",
         std::nullopt,
         QDate(2025, 2, 10),
         {"R 10/02/2025", "R 03/02/2025", "R 02/02/2025", "R 01/05/2001"},
         "Até 10/02/2025"},
    };
    for (const Caso &caso : casos) {
        RouteHistoryController c(seed.helper(), clock);
        c.aplicarFiltros(caso.inicio, caso.fim);
        esperar(c);
        EXPECT_EQ(lista(c), caso.esperado) << caso.nome;
        EXPECT_EQ(c.chipTexto(), caso.chip) << caso.nome;
        // A start after the end still counts as a filter, though it lists nothing.
        EXPECT_EQ(c.temFiltro(), caso.inicio || caso.fim);
        c.limparFiltros();
        esperar(c);
        EXPECT_EQ(lista(c).size(), 4) << "cleared: the last 30 days again";
    }
}

TEST_F(RouteHistoryControllerTest, ARunWhoseRouteIsGoneHasNoRow) {
    const qint64 viva = seed.rota("Viva", {});
    const qint64 morta = seed.rota("Morta", {});
    seed.execucao(viva, kHoje);
    seed.execucao(morta, kHoje.addDays(-1));
    apagarRota(seed, morta);
    RouteHistoryController c(seed.helper(), clock);
    c.carregarExecucoes();
    esperar(c);
    // The run without a route is still in execucoes(), with an empty rota; it is lista() that
    // leaves it out.
    ASSERT_EQ(c.execucoes().size(), 2);
    EXPECT_EQ(lista(c), QStringList{"Viva 05/03/2025"});
}

TEST_F(RouteHistoryControllerTest, AFailedLoadKeepsTheListAndOnlyTheLastLoadIsShown) {
    const qint64 rota = seed.rota("R", {});
    seed.execucao(rota, kHoje);
    // Outside the default window but inside the January filter used below, so a late January
    // answer would be visible in the list.
    seed.execucao(rota, QDate(2025, 1, 10));
    RouteHistoryController c(seed.helper(), clock);
    QStringList erros;
    QObject::connect(&c, &RouteHistoryController::erro, [&](const QString &t) { erros << t; });
    c.carregarExecucoes();
    esperar(c);
    ASSERT_EQ(lista(c), QStringList{"R 05/03/2025"});

    // The hook receives the load's number. The load above was number 1, so the next one fails.
    RouteHistoryController::setGanchoCargaParaTeste([](int carga) {
        if (carga == 2)
            throw std::runtime_error("banco indisponível");
    });
    c.carregarExecucoes();
    esperar(c);
    EXPECT_EQ(lista(c), QStringList{"R 05/03/2025"}) << "the list stays";
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith("Erro ao carregar histórico: "));
    EXPECT_TRUE(erros[0].contains("banco indisponível"));

    // Load 3 (January) is held until load 4 (March) is done.
    QSemaphore segura;
    // acquire() blocks the thread that runs the hook. It must not be the test's thread, or the
    // call that starts load 3 would never return.
    RouteHistoryController::setGanchoCargaParaTeste([&](int carga) {
        if (carga == 3)
            segura.acquire();
    });
    c.aplicarFiltros(QDate(2025, 1, 1), QDate(2025, 1, 31));
    c.aplicarFiltros(QDate(2025, 3, 1), QDate(2025, 3, 31));
    // This returns while load 3 is still held, so carregando() follows the latest load.
    esperar(c);
    EXPECT_EQ(lista(c), QStringList{"R 05/03/2025"});
    // Released before waitForDone(), which would otherwise wait forever; processEvents() then
    // delivers anything load 3 posted.
    segura.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(lista(c), QStringList{"R 05/03/2025"}) << "the older filter's answer is dropped";
    EXPECT_EQ(c.chipTexto(), "01/03/2025 - 31/03/2025");
}

class RouteExecutionDetailsTest : public testing::Test {
protected:
    std::unique_ptr<RouteExecutionDetailsController> abrir(qint64 idExecucao) {
        const DbRow row = seed.rows("SELECT * FROM rota_execucao WHERE id = ?", {idExecucao}).value(0);
        auto c = std::make_unique<RouteExecutionDetailsController>(RotaExecucao::fromMap(row), seed.helper());
        c->carregarDados();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c->carregando(); }, 60000));
        return c;
    }
    RotaSeed seed;
};

TEST_F(RouteExecutionDetailsTest, CountersCountRowsAndOrdersOfEveryDay) {
    QList<qint64> c;
    for (const char *nome : {"A", "B", "C", "D", "E", "F"})
        c << seed.cliente(nome);
    const qint64 rota = seed.rota("Rota Norte", c);
    const qint64 e = seed.execucao(rota, QDate(2025, 3, 5), 0, true);
    seed.status(e, c[0], "com_pedido");
    seed.status(e, c[1], "sem_pedido", QStringLiteral("Fechado"));
    seed.status(e, c[2], "visitado");
    seed.status(e, c[3], "pulado");
    // The orders are dated on other days than the run: they belong to it through the route. The
    // sum is 1000 + 200 + 34.5 = 1234.50, cancelled order included; F's order carries no route and
    // stays out.
    const qint64 antigo = seed.pedido(c[0], rota, QDateTime(QDate(2025, 3, 10), QTime(9, 0)), 1000);
    const qint64 novo = seed.pedido(c[0], rota, QDateTime(QDate(2025, 3, 12), QTime(9, 0)), 200);
    seed.pedido(c[4], rota, QDateTime(QDate(2025, 1, 2), QTime(9, 0)), 34.5, "cancelado");
    seed.pedido(c[5], std::nullopt, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), 99); // another route

    auto d = abrir(e);
    EXPECT_EQ(d->rota()->nome, "Rota Norte");
    EXPECT_EQ(d->clientes().size(), 6);
    // Pending is clients less status rows: 6 - 4 = 2. E has an order but no status row, so it is
    // pending and comPedido() stays at 1.
    EXPECT_EQ(d->atendidos(), 4) << "the skipped row counts";
    EXPECT_EQ(d->comPedido(), 1);
    EXPECT_EQ(d->semPedido(), 1);
    EXPECT_EQ(d->pendentes(), 2);
    EXPECT_FALSE(d->statusMap().contains(c[3])) << "skipped shows as pending";
    EXPECT_EQ(d->statusMap().value(c[2]), StatusVisita::visitado);
    EXPECT_EQ(d->justificativasMap().value(c[1]), "Fechado");
    EXPECT_EQ(d->pedidosMap().value(c[0]).id, antigo) << "the older order";
    ASSERT_EQ(d->pedidos().size(), 3);
    EXPECT_EQ(d->pedidos()[0].id, novo) << "newest first";
    EXPECT_EQ(RouteExecutionDetailsController::dinheiro(d->valorTotalPedidos()), "R$ 1234.50");
    EXPECT_EQ(RouteExecutionDetailsController::dinheiro(0), "R$ 0.00");

    seed.apagarCliente(c[5]);
    auto semF = abrir(e);
    EXPECT_EQ(semF->pendentes(), 1);
    seed.apagarCliente(c[4]);
    seed.apagarCliente(c[3]);
    auto menos = abrir(e);
    // Three clients are left against four status rows: 3 - 4 = -1, and progress passes 1.
    EXPECT_EQ(menos->pendentes(), -1);
    EXPECT_GE(menos->progresso(), 1.0);
}

TEST_F(RouteExecutionDetailsTest, EmptyRunsAndMissingRoutes) {
    const qint64 vazia = seed.rota("Vazia", {});
    auto d = abrir(seed.execucao(vazia, QDate(2025, 3, 5)));
    EXPECT_EQ(d->clientes().size(), 0);
    EXPECT_EQ(d->atendidos(), 0);
    EXPECT_EQ(d->pendentes(), 0);
    // With no clients the progress is a plain zero; a 0/0 result would be NaN, which equals
    // nothing.
    EXPECT_EQ(d->progresso(), 0.0);

    const qint64 some = seed.rota("Some", {});
    const qint64 e = seed.execucao(some, QDate(2025, 3, 4));
    apagarRota(seed, some);
    auto sem = abrir(e);
    EXPECT_FALSE(sem->rota());
    EXPECT_FALSE(sem->carregando());
}

} // namespace
