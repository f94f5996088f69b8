/*
 * Checks which routes the list shows for a period, what it reads about today's run, how a route is
 * removed and which values a server copy needs. The period rule is a static function tested on
 * plain Rota values, without a database. The other tests seed rows, build a controller on the
 * selected shop and seller with a clock fixed at 5 March 2025, and compare its answers with the
 * rows left behind.
 */
#include "modules/route/controllers/RouteListController.h"

#include "database/Database.h"

#include "support/route/RotaSeed.h"

#include <gtest/gtest.h>

namespace {

using Tipo = TipoFrequenciaRota;

// A day the month lacks moves to the month's last day. Day 31 falls on 30 April, and day 30 falls
// on 28 February 2025 or 29 February 2024. In March day 30 is a real date again, so 1-2 March does
// not show it.
Rota mensal(int dia) {
    return {.tipoFrequencia = Tipo::diaMes, .diaMes = dia};
}

// Starts at 15:00 so that the cases also prove the time of day has no effect: a route starting
// today shows for a period that is just today.
Rota aCada(int dias, const QDate &inicio) {
    return {.tipoFrequencia = Tipo::aCadaXDias,
            .intervaloDias = dias,
            .dataInicio = QDateTime(inicio, QTime(15, 0))};
}

TEST(RouteListPeriodTest, RouteShowsWhenOneOfItsDatesFallsInThePeriod) {
    const QDate hoje(2025, 3, 5);
    const QDate d30(2025, 4, 30); // last day of a 30-day month
    struct Case {
        const char *what;
        Rota rota;
        QDate inicio;
        QDate fim;
        bool mostra;
    };
    // Both ends of the period count. Every 3 days from 27 February gives 2 and 5 March, so the
    // route shows on the 5th; from 28 February it gives 3 and 6 March, so it does not. A route
    // whose frequency data is incomplete is shown and not hidden, and a weekly route shows
    // whatever its weekday.
    const Case cases[] = {
        {"manual", {.tipoFrequencia = Tipo::nenhuma}, hoje, hoje, true},
        {"weekly, any day", {.tipoFrequencia = Tipo::diaSemana, .diaSemana = 1}, hoje, hoje, true},
        {"monthly on today's day", mensal(5), hoje, hoje, true},
        {"monthly on another day", mensal(6), hoje, hoje, false},
        {"monthly 31 on the last day of April", mensal(31), d30, d30, true},
        {"monthly 30, 1-27 February", mensal(30), QDate(2025, 2, 1), QDate(2025, 2, 27), false},
        {"monthly 30, 1-2 March", mensal(30), QDate(2025, 3, 1), QDate(2025, 3, 2), false},
        {"monthly 30, 28 February-1 March", mensal(30), QDate(2025, 2, 28), QDate(2025, 3, 1), true},
        {"monthly 30, 29 February of a leap year", mensal(30), QDate(2024, 2, 29), QDate(2024, 2, 29), true},
        {"monthly 10 in the next year", mensal(10), QDate(2025, 12, 20), QDate(2026, 1, 10), true},
        {"monthly without day", {.tipoFrequencia = Tipo::diaMes}, hoje, hoje, true},
        {"every 3 days from six days ago", aCada(3, hoje.addDays(-6)), hoje, hoje, true},
        {"every 3 days from five days ago", aCada(3, hoje.addDays(-5)), hoje, hoje, false},
        {"every 3 days starting today", aCada(3, hoje), hoje, hoje, true},
        {"every 1 day from the start after the end", aCada(1, hoje.addDays(1)), hoje, hoje, false},
        {"every 30 days, start in a later month", aCada(30, QDate(2025, 4, 1)), hoje, QDate(2025, 3, 31),
         false},
        {"every N days without interval",
         {.tipoFrequencia = Tipo::aCadaXDias, .dataInicio = QDateTime(hoje, {})},
         hoje,
         hoje,
         true},
        {"every N days without start",
         {.tipoFrequencia = Tipo::aCadaXDias, .intervaloDias = 2},
         hoje,
         hoje,
         true},
        // The first date after the last one: only routes without a calendar stay.
        {"reversed, weekly",
         {.tipoFrequencia = Tipo::diaSemana, .diaSemana = 3},
         hoje,
         hoje.addDays(-1),
         true},
        {"reversed, monthly", mensal(5), hoje, hoje.addDays(-1), false},
        {"reversed, monthly without day", {.tipoFrequencia = Tipo::diaMes}, hoje, hoje.addDays(-1), true},
        {"reversed, every day", aCada(1, hoje.addDays(-10)), hoje, hoje.addDays(-1), false},
    };
    for (const Case &c : cases) {
        // Names the failing case, since the values compared are just true and false.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RouteListController::rotaDeveAparecerNoPeriodo(c.rota, c.inicio, c.fim), c.mostra);
    }
}

class RouteListControllerTest : public testing::Test {
protected:
    // Keeps the order of the routes, so the expected lists check the sorting as well.
    QStringList nomes(const QList<Rota> &rotas) {
        QStringList n;
        for (const Rota &r : rotas)
            n << r.nome;
        return n;
    }
    RotaSeed seed;
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
};

TEST_F(RouteListControllerTest, ListsActiveRoutesAndFiltersByPeriod) {
    // Four routes, of which two can be listed: one of the others is inactive and one belongs to a
    // seller who is not selected. Semanal is stored first but listed second.
    seed.rota("Semanal", {}, {{"tipo_frequencia", "diaSemana"}, {"dia_semana", 1}});
    seed.rota("Mensal 20", {}, {{"tipo_frequencia", "diaMes"}, {"dia_mes", 20}});
    seed.rota("Inativa", {}, {{"ativa", 0}});
    seed.rota("De outro vendedor", {},
              {{"id_vendedor", seed.helper().insertVendedor(
                                   {.nome = "Bia", .dataCriacao = QDateTime(QDate(2025, 1, 1), {})})}});
    RouteListController c(seed.helper(), *seed.state, clock);
    c.carregarRotas();
    EXPECT_EQ(nomes(c.rotasFiltradas()), (QStringList{"Mensal 20", "Semanal"}));

    // The date is stored while the filter is off and takes effect once it is turned on. Day 20
    // lies before 25 March and after 19 March, so the monthly route shows with the first end date
    // and drops out with the second.
    c.setDataFinal(QDate(2025, 3, 25));
    EXPECT_EQ(nomes(c.rotasFiltradas()), (QStringList{"Mensal 20", "Semanal"})) << "filter off";
    c.setFiltroAtivo(true);
    EXPECT_EQ(nomes(c.rotasFiltradas()), (QStringList{"Mensal 20", "Semanal"}));
    c.setDataFinal(QDate(2025, 3, 19));
    EXPECT_EQ(nomes(c.rotasFiltradas()), (QStringList{"Semanal"}));
    c.carregarRotas();
    EXPECT_EQ(nomes(c.rotasFiltradas()), (QStringList{"Semanal"})) << "a reload keeps the filter";
    // rotas() ignores the filter; rotasFiltradas() applies it.
    EXPECT_EQ(c.rotas().size(), 2);
    c.setFiltroAtivo(false);
    EXPECT_EQ(c.rotasFiltradas().size(), 2);
}

TEST_F(RouteListControllerTest, RowReadsFollowTodaysRun) {
    const qint64 a = seed.cliente("A"), b = seed.cliente("B");
    const qint64 rota = seed.rota("R", {a, b});
    // The list is never loaded here. The answers below change after direct writes to the database,
    // so each call has to read the current rows.
    RouteListController c(seed.helper(), *seed.state, clock);
    EXPECT_EQ(c.statusRota(rota), StatusRota::naoIniciada);
    EXPECT_FALSE(c.execucaoHoje(rota));
    EXPECT_EQ(c.numeroClientes(rota), 2);
    seed.execucao(rota, QDate(2025, 3, 4)); // yesterday's open run does not count
    EXPECT_EQ(c.statusRota(rota), StatusRota::naoIniciada);
    const qint64 hoje = seed.execucao(rota, QDate(2025, 3, 5));
    EXPECT_EQ(c.statusRota(rota), StatusRota::emRota);
    EXPECT_TRUE(c.execucaoHoje(rota));
    seed.db->update("UPDATE rota_execucao SET finalizada = 1 WHERE id = ?", {hoje});
    EXPECT_EQ(c.statusRota(rota), StatusRota::finalizada);
}

TEST_F(RouteListControllerTest, DeletingRemovesAnUnusedRouteAndDeactivatesOneWithHistory) {
    const qint64 a = seed.cliente("A");
    const qint64 livre = seed.rota("Livre", {a});
    const qint64 executada = seed.rota("Executada", {a});
    const qint64 comPedido = seed.rota("Com pedido", {a});
    const qint64 execucao = seed.execucao(executada, QDate(2025, 3, 1), 0, true);
    seed.status(execucao, a, "visitado");
    // An order alone, without any run, is enough history to keep a route.
    seed.pedido(a, comPedido, QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
    RouteListController c(seed.helper(), *seed.state, clock);
    c.carregarRotas();

    EXPECT_EQ(c.excluirRota(livre), DatabaseRotas::Exclusao::excluida);
    EXPECT_FALSE(seed.helper().getRota(livre));
    // There were three stops, one for each route; deleting a route takes its own stop along.
    EXPECT_EQ(seed.count("rotas_clientes"), 2);
    EXPECT_EQ(c.excluirRota(executada), DatabaseRotas::Exclusao::desativada);
    EXPECT_EQ(c.excluirRota(comPedido), DatabaseRotas::Exclusao::desativada);
    // No reload is called here: excluirRota() has to refresh the list itself.
    EXPECT_TRUE(c.rotas().isEmpty()) << "inactive routes are not listed";
    EXPECT_FALSE(seed.helper().getRota(executada)->ativa);
    EXPECT_EQ(seed.helper().getRotaClientesByRota(executada).size(), 1) << "stops kept for the history";
    EXPECT_EQ(seed.count("rota_execucao"), 1);
    EXPECT_EQ(seed.count("rota_execucao_status"), 1);
    EXPECT_EQ(seed.count("pedidos"), 1);
    // An unknown id is answered with nenhuma and does not throw.
    EXPECT_EQ(c.excluirRota(9999), DatabaseRotas::Exclusao::nenhuma);
}

TEST_F(RouteListControllerTest, ARemovalThatFailsPartWayLeavesEveryRowAsItWas) {
    const qint64 a = seed.cliente("A"), b = seed.cliente("B");
    const qint64 livre = seed.rota("Livre", {a, b});
    const qint64 executada = seed.rota("Executada", {a});
    seed.execucao(executada, QDate(2025, 3, 1), 0, true);
    // The route with a run is deactivated by an UPDATE and the unused one is removed by a DELETE,
    // so each needs its own trigger to fail.
    const struct {
        const char *caso;
        qint64 rota;
        const char *gatilho;
    } casos[] = {
        {"delete, the route row refused after its stops went", livre,
         "BEFORE DELETE ON rotas BEGIN SELECT RAISE(ABORT, 'recusado'); END"},
        {"deactivate refused", executada,
         "BEFORE UPDATE ON rotas BEGIN SELECT RAISE(ABORT, 'recusado'); END"},
    };
    RouteListController c(seed.helper(), *seed.state, clock);
    c.carregarRotas();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Taken before the trigger exists and compared after it is dropped, so the trigger cannot
        // cause a difference. RAISE(ABORT) undoes just the statement that fired it, so stops
        // deleted earlier come back only if the whole removal is rolled back.
        const QString antes = seed.dump();
        seed.db->executeScript(QStringLiteral("CREATE TRIGGER falha ") + QString::fromLatin1(caso.gatilho) +
                               ";");
        EXPECT_THROW(c.excluirRota(caso.rota), DatabaseError);
        seed.db->executeScript(QStringLiteral("DROP TRIGGER falha;"));
        EXPECT_EQ(seed.dump(), antes);
    }
    EXPECT_EQ(c.excluirRota(livre), DatabaseRotas::Exclusao::excluida) << "nothing was left half done";
}

TEST_F(RouteListControllerTest, ServerCopyNeedsThePersonIdAndAWholeBranchCode) {
    RouteListController c(seed.helper(), *seed.state, clock);
    QString erro;
    std::optional<RouteListController::ParametrosServidor> p = c.parametrosServidor(&erro);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->codFilial, 1);
    EXPECT_EQ(p->idLoja, seed.loja);
    EXPECT_EQ(p->idPessoaVendedor, 501);
    EXPECT_EQ(p->idVendedor, seed.vendedor);

    // A code must read as a whole number: "abc" has no digits and "1.5" is a fraction.
    for (const char *codigo : {"", "abc", "1.5"}) {
        SCOPED_TRACE(codigo);
        Loja loja = *seed.state->loja();
        loja.codigo = QString::fromLatin1(codigo);
        seed.state->setLoja(loja);
        // Cleared on each pass so that the message of the previous code cannot satisfy the check.
        erro.clear();
        EXPECT_FALSE(c.parametrosServidor(&erro));
        EXPECT_EQ(erro, "Loja sem código de filial válido.");
    }
    Vendedor semPessoa = *seed.state->vendedor();
    semPessoa.idPessoa.reset();
    // The id is removed from the stored row and from the selected copy, so the result does not
    // depend on which one is read. The shop still has the code "1.5" from the loop, yet the
    // seller's message is expected: it comes ahead of the one about the branch code.
    seed.helper().database()->update("UPDATE vendedores SET id_pessoa = NULL WHERE id = ?", {seed.vendedor});
    seed.state->setVendedor(semPessoa);
    ASSERT_TRUE(seed.state->vendedor());
    erro.clear();
    EXPECT_FALSE(c.parametrosServidor(&erro));
    EXPECT_EQ(erro, "Vendedor sem id_pessoa (sincronize vendedores).");
    // The empty message lets a caller tell a missing selection, which needs no notice, from bad
    // data.
    seed.semSelecao();
    erro.clear();
    EXPECT_FALSE(c.parametrosServidor(&erro));
    EXPECT_TRUE(erro.isEmpty()) << "without a selection nothing happens";
}

} // namespace
