/*
 * Exercises how sales routes, their client stops, their dated runs and each run's visit outcomes
 * are stored, read and deleted, against a real database. Fixture helpers build rows and hand back
 * their ids, which the next call needs: a route first, then its stops or runs, then outcomes for a
 * run. Most calls go through the facade; db is used beside it to insert rows the facade calls here
 * do not cover and to count what is left. Dates are fixed and the clock is passed in, so results
 * do not depend on the day the tests run.
 */
#include "database/modules/DatabaseRotas.h"
#include "database/DatabaseHelper.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Serves as "today" in these tests; the cases reach the neighbouring days with addDays, so a
// change here must be matched in the literal timestamps the tests expect.
const QDate kHoje(2025, 3, 7);
const QDateTime kCriacao(QDate(2025, 3, 1), QTime(9, 0));

// A new database file per test, opened through the facade as the application opens it, with
// two sellers, two stores and three clients for the routes to refer to.
class DatabaseRotasTest : public testing::Test {
protected:
    // The handle is fetched after the reset, so direct SQL and the facade work on the same new
    // database. Sellers, stores and clients go in before any route because foreign keys are
    // enforced. Their ids are appended in insertion order: vendedores[0] is Ana, lojas[1] is
    // Norte.
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
        for (const char *nome : {"Ana", "Bruno"})
            vendedores << db->insertRow("vendedores",
                                        {{"nome", nome}, {"data_criacao", "2025-01-01T00:00:00.000"}});
        for (const char *nome : {"Centro", "Norte"})
            lojas << db->insertRow("lojas", {{"nome", nome}, {"data_criacao", "2025-01-01T00:00:00.000"}});
        for (const char *nome : {"Cliente A", "Cliente B", "Cliente C"})
            clientes << db->insertRow("clientes",
                                      {{"razao_social", nome}, {"data_criacao", "2025-01-01T00:00:00.000"}});
    }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Active unless told otherwise. The id returned is what stops and runs refer to, so a route
    // has to be created before either.
    qint64 rota(const QString &nome, qint64 vendedor, qint64 loja, bool ativa = true) {
        return helper().insertRota(
            {.nome = nome, .idVendedor = vendedor, .idLoja = loja, .dataCriacao = kCriacao, .ativa = ativa});
    }

    // The start and the last update get the same stamp, and a run is open by default. The time of
    // day is kept, which the tests on day bounds depend on.
    qint64 execucao(qint64 idRota, const QDateTime &quando, bool finalizada = false) {
        return helper().insertRotaExecucao({.idRota = idRota,
                                            .dataExecucao = quando,
                                            .dataUltimaAtualizacao = quando,
                                            .finalizada = finalizada});
    }

    qint64 parada(qint64 idRota, qint64 idCliente, int ordem) {
        return helper().insertRotaCliente(
            {.idRota = idRota, .idCliente = idCliente, .ordem = ordem, .dataCriacao = kCriacao});
    }

    // Returns what the facade returns: the new row's id on the first call for a run and client,
    // but the number of rows changed on a later one. Use the result as an id only after a first
    // call.
    qint64 status(qint64 idExecucao, qint64 idCliente, const QString &texto,
                  std::optional<QString> justificativa = std::nullopt) {
        return helper().insertOrUpdateRotaExecucaoStatus({.idExecucao = idExecucao,
                                                          .idCliente = idCliente,
                                                          .status = texto,
                                                          .dataAtualizacao = kCriacao,
                                                          .justificativa = justificativa});
    }

    // The table name is put into the text because SQL cannot bind an identifier; pass literals
    // only. It counts the whole table, so an expected number must include the rows of every route
    // the test created.
    qint64 count(const QString &table) {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }

    std::shared_ptr<Database> db;
    QList<qint64> vendedores, lojas, clientes;
};

// Without a time it gives midnight, the day's first instant and so the lower edge of "today" in
// the cases below.
QDateTime at(const QDate &day, const QTime &time = QTime(0, 0)) {
    return QDateTime(day, time);
}

// Compares the names the models use with the real tables, so a field added to a schema without its
// column fails here by name instead of in some later query.
TEST_F(DatabaseRotasTest, EveryModelColumnExistsInItsTable) {
    const QList<std::pair<QString, QStringList>> schemas = {
        {Rota::schema().table(), Rota::schema().columnNames()},
        {RotaCliente::schema().table(), RotaCliente::schema().columnNames()},
        {RotaExecucao::schema().table(), RotaExecucao::schema().columnNames()},
        {RotaExecucaoStatus::schema().table(), RotaExecucaoStatus::schema().columnNames()},
    };
    for (const auto &[table, columns] : schemas)
        for (const QString &column : columns)
            EXPECT_TRUE(db->columnExists(table, column)) << (table + "." + column).toStdString();
}

TEST_F(DatabaseRotasTest, RouteIsStoredReadRewrittenAndDeleted) {
    Rota nova{.nome = "Centro",
              .idVendedor = vendedores[0],
              .idLoja = lojas[0],
              .dataCriacao = kCriacao,
              .tipoFrequencia = TipoFrequenciaRota::aCadaXDias,
              .intervaloDias = 14,
              .dataInicio = at(QDate(2025, 3, 1)),
              .proximaExecucao = at(QDate(2025, 3, 15))};
    // The id is set on the local copy before comparing, since the row read back carries it.
    // Comparing whole maps covers every mapped field at once.
    nova.id = helper().insertRota(nova);
    EXPECT_EQ(helper().getRota(*nova.id)->toMap(), nova.toMap());

    nova.tipoFrequencia = TipoFrequenciaRota::diaMes;
    nova.diaMes = 31;
    // Emptied on purpose: an update that skipped absent values would leave 1 March stored, and the
    // comparison below would fail.
    nova.dataInicio.reset();
    EXPECT_EQ(helper().updateRota(nova), 1);
    EXPECT_EQ(helper().getRota(*nova.id)->toMap(), nova.toMap()) << "none clears the stored value";
    // Reads the raw text, because a round trip alone would also pass if writing and reading agreed
    // on a different word.
    EXPECT_EQ(db->scalar("SELECT tipo_frequencia FROM rotas WHERE id = ?", {*nova.id}), "diaMes");

    EXPECT_EQ(helper().deleteRota(*nova.id), 1);
    EXPECT_FALSE(helper().getRota(*nova.id));
    // Deleting an id that is already gone is not an error; it reports zero rows.
    EXPECT_EQ(helper().deleteRota(*nova.id), 0);
}

// Byte order puts capitals before small letters: A is 65, Z is 90, a is 97. Hence "Zeta" comes
// before "alfa", where an order that ignores case would put it last.
TEST_F(DatabaseRotasTest, SellerAndStoreListHoldsActiveRoutesInByteOrder) {
    for (const char *nome : {"beta", "Zeta", "alfa", "Alfa"})
        rota(nome, vendedores[0], lojas[0]);
    rota("Inativa", vendedores[0], lojas[0], false);
    rota("Outra loja", vendedores[0], lojas[1]);
    rota("Outro vendedor", vendedores[1], lojas[0]);
    // Written as SQL because the model's flag is a bool and cannot carry NULL. A route whose flag
    // is NULL is expected to stay out of the list, just like an inactive one.
    db->execute(
        "INSERT INTO rotas (nome, id_vendedor, id_loja, data_criacao, ativa) VALUES ('Nula', ?, ?, ?, NULL)",
        {vendedores[0], lojas[0], "2025-01-01T00:00:00.000"});

    QStringList nomes;
    for (const Rota &r : helper().getRotasByVendedorAndLoja(vendedores[0], lojas[0]))
        nomes << r.nome;
    EXPECT_EQ(nomes, QStringList({"Alfa", "Zeta", "alfa", "beta"}));
}

TEST_F(DatabaseRotasTest, RouteStillReferredToCannotBeDeleted) {
    struct Case {
        const char *what;
        // Adds a single row pointing at the given route, so each case shows that this kind of
        // reference is enough to block the delete.
        std::function<void(qint64 idRota)> refer;
    };
    const Case cases[] = {
        {"a stop", [&](qint64 r) { parada(r, clientes[0], 1); }},
        {"a run", [&](qint64 r) { execucao(r, at(kHoje)); }},
        {"an order",
         [&](qint64 r) {
             db->insertRow("pedidos", {{"id_vendedor", vendedores[0]},
                                       {"id_loja", lojas[0]},
                                       {"id_cliente", clientes[0]},
                                       {"id_rota", r},
                                       {"data_pedido", "2025-03-07T10:00:00.000"},
                                       {"data_criacao", "2025-03-07T10:00:00.000"}});
         }},
    };
    for (const Case &c : cases) {
        const qint64 id = rota(c.what, vendedores[0], lojas[0]);
        c.refer(id);
        // Caught by hand rather than with EXPECT_THROW, so that the kind of error can be checked
        // too: a locked file or a bad statement would also throw, but is no constraint violation.
        try {
            helper().deleteRota(id);
            ADD_FAILURE() << "deleted a route with " << c.what;
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(e.isConstraintViolation()) << c.what << ": " << e.what();
        }
        EXPECT_TRUE(helper().getRota(id)) << c.what;
    }
}

// Stops go in as 3, 1, 2, so insertion order cannot pass for route order. The second route shares
// a client with the first, which shows that the delete goes by route and not by client.
TEST_F(DatabaseRotasTest, StopsComeInTheirOrderAndGoTogether) {
    const qint64 r = rota("Centro", vendedores[0], lojas[0]);
    const qint64 outra = rota("Norte", vendedores[0], lojas[0]);
    parada(r, clientes[2], 3);
    parada(r, clientes[0], 1);
    parada(r, clientes[1], 2);
    parada(outra, clientes[0], 1);

    QList<qint64> ordemClientes;
    for (const RotaCliente &p : helper().getRotaClientesByRota(r))
        ordemClientes << p.idCliente;
    EXPECT_EQ(ordemClientes, QList<qint64>({clientes[0], clientes[1], clientes[2]}));

    EXPECT_EQ(helper().deleteRotaClientesByRota(r), 3);
    EXPECT_TRUE(helper().getRotaClientesByRota(r).isEmpty());
    EXPECT_EQ(helper().getRotaClientesByRota(outra).size(), 1);
}

TEST_F(DatabaseRotasTest, TodaysRunAndRouteStatusFollowTheClock) {
    // Set to the evening, so a run stamped at midnight is almost nineteen hours old yet still
    // counts as today's: the calendar day decides, not the time elapsed.
    const ManualClock clock(at(kHoje, QTime(18, 45)));
    const QDate ontem = kHoje.addDays(-1);
    struct Case {
        const char *what;
        // Inserted in the order listed. In the case with two runs today the finished 08:00 run
        // goes in first and the open midnight run second; expecting midnight and emRota rules out
        // picking by insertion order or by the latest time.
        QList<std::pair<QDateTime, bool>> runs; // data_execucao, finalizada
        std::optional<QDateTime> today;
        StatusRota status;
    };
    const Case cases[] = {
        {"no run", {}, std::nullopt, StatusRota::naoIniciada},
        {"yesterday's run still open", {{at(ontem), false}}, std::nullopt, StatusRota::naoIniciada},
        {"yesterday's run late in the evening",
         {{at(ontem, QTime(23, 59, 59)), false}},
         std::nullopt,
         StatusRota::naoIniciada},
        {"today's run at midnight", {{at(ontem), true}, {at(kHoje), false}}, at(kHoje), StatusRota::emRota},
        {"today's run finished", {{at(kHoje), true}}, at(kHoje), StatusRota::finalizada},
        {"two runs today: the earliest",
         {{at(kHoje, QTime(8, 0)), true}, {at(kHoje), false}},
         at(kHoje),
         StatusRota::emRota},
        {"tomorrow's run", {{at(kHoje.addDays(1)), false}}, std::nullopt, StatusRota::naoIniciada},
    };
    for (const Case &c : cases) {
        const qint64 r = rota(c.what, vendedores[0], lojas[0]);
        // Another route's run today must not count for this one.
        const qint64 vizinha = rota(QStringLiteral("vizinha de ") + c.what, vendedores[0], lojas[0]);
        // Finished, so a lookup that ignored the route would answer finalizada, or find a run
        // where none is expected.
        execucao(vizinha, at(kHoje), true);
        for (const auto &[quando, finalizada] : c.runs)
            execucao(r, quando, finalizada);

        const std::optional<RotaExecucao> hoje = helper().getRotaExecucaoHoje(r, clock);
        EXPECT_EQ(hoje.has_value(), c.today.has_value()) << c.what;
        // EXPECT_EQ does not stop the test, so both optionals are checked before they are
        // dereferenced.
        if (hoje && c.today) {
            EXPECT_EQ(hoje->dataExecucao, *c.today) << c.what;
            EXPECT_EQ(hoje->idRota, r) << c.what;
        }
        // The status follows from today's run alone: none gives naoIniciada, an open one emRota, a
        // finished one finalizada. Runs of other days leave it untouched.
        EXPECT_EQ(helper().getStatusRota(r, clock), c.status) << c.what;
    }
}

TEST_F(DatabaseRotasTest, RunIsInsertedOnceAndRewrittenById) {
    const qint64 r = rota("Centro", vendedores[0], lojas[0]);
    RotaExecucao run{.idRota = r, .dataExecucao = at(kHoje), .dataUltimaAtualizacao = at(kHoje, QTime(8, 0))};
    run.id = helper().insertRotaExecucao(run);
    ASSERT_GT(*run.id, 0);

    run.indiceAtual = 2;
    run.dataUltimaAtualizacao = at(kHoje, QTime(9, 30));
    // With an id set, the insert rewrites that row and returns the same id, which is why the count
    // stays at one.
    EXPECT_EQ(helper().insertRotaExecucao(run), *run.id);
    EXPECT_EQ(count("rota_execucao"), 1);
    run.finalizada = true;
    EXPECT_EQ(helper().updateRotaExecucao(run), 1);
    // value(0) yields a default run when the list is empty, so a lookup that finds nothing fails
    // the comparison instead of reading past the end.
    EXPECT_EQ(helper().getExecucoesByData(kHoje).value(0).toMap(), run.toMap());

    RotaExecucao inexistente = run;
    inexistente.id = *run.id + 100;
    // An unknown id neither creates a row nor raises an error, so the returned id is no proof that
    // anything was stored; the count below shows it.
    EXPECT_EQ(helper().insertRotaExecucao(inexistente), *run.id + 100) << "the id comes back even unchanged";
    EXPECT_EQ(count("rota_execucao"), 1);

    RotaExecucao segunda = run;
    // Without an id it is a true insert, and repeating the route with the same data_execucao is
    // refused. Runs of one route at different times of one day are accepted, as the clock test
    // above does with 00:00 and 08:00.
    segunda.id.reset();
    EXPECT_THROW(helper().insertRotaExecucao(segunda), DatabaseError) << "one run per route and day";
}

TEST_F(DatabaseRotasTest, RunsByDateKeepToTheDaysBoundsNewestFirst) {
    struct Stamp {
        QDate day;
        QTime time;
    };
    // Stamps sit on both sides of each edge. Midnight and 23:59:59 belong to the day; 23:59:59.500
    // is past the upper bound and appears in neither result.
    const Stamp stamps[] = {
        {kHoje.addDays(-1), QTime(23, 59, 59, 999)},
        {kHoje, QTime(0, 0)},
        {kHoje, QTime(12, 0)},
        {kHoje, QTime(23, 59, 59)},
        {kHoje, QTime(23, 59, 59, 500)},
        {kHoje.addDays(1), QTime(0, 0)},
    };
    QList<qint64> rotas;
    for (const Stamp &s : stamps) {
        // Each run gets its own route, and the seller alternates with the index, so the date
        // queries are seen to span routes and sellers.
        rotas << rota(s.time.toString(), vendedores[rotas.size() % 2], lojas[0]);
        execucao(rotas.last(), at(s.day, s.time));
    }
    const auto datas = [](const QList<RotaExecucao> &runs) {
        QStringList texts;
        for (const RotaExecucao &run : runs)
            texts << run.toMap().value("data_execucao").toString();
        return texts;
    };
    EXPECT_EQ(datas(helper().getExecucoesByData(kHoje)),
              QStringList({"2025-03-07T23:59:59.000", "2025-03-07T12:00:00.000", "2025-03-07T00:00:00.000"}));
    // The previous day's 23:59:59.999 is included here, because only the last day of the period
    // has the upper bound applied.
    EXPECT_EQ(datas(helper().getExecucoesByPeriodo(kHoje.addDays(-1), kHoje)),
              QStringList({"2025-03-07T23:59:59.000", "2025-03-07T12:00:00.000", "2025-03-07T00:00:00.000",
                           "2025-03-06T23:59:59.999"}));
    // A period that ends before it starts gives an empty list, not an error.
    EXPECT_TRUE(helper().getExecucoesByPeriodo(kHoje, kHoje.addDays(-1)).isEmpty());
}

TEST_F(DatabaseRotasTest, VisitOutcomeIsUpdatedInPlaceForTheSameRunAndClient) {
    const qint64 r = rota("Centro", vendedores[0], lojas[0]);
    const qint64 run = execucao(r, at(kHoje));

    const qint64 primeiro = status(run, clientes[0], "pulado", QStringLiteral("Fechado"));
    EXPECT_GT(primeiro, 0);
    EXPECT_EQ(status(run, clientes[0], "com_pedido"), 1) << "an update answers the count";
    const qint64 outro = status(run, clientes[1], "visitado");

    const QList<RotaExecucaoStatus> linhas = helper().getRotaExecucaoStatus(run);
    ASSERT_EQ(linhas.size(), 2);
    // The same id as the first insert shows that the row was changed in place, not deleted and
    // inserted again.
    EXPECT_EQ(linhas[0].id, primeiro);
    EXPECT_EQ(linhas[0].status, "com_pedido");
    EXPECT_FALSE(linhas[0].justificativa) << "an absent reason clears the stored one";
    EXPECT_EQ(linhas[1].id, outro);

    helper().deleteRotaExecucaoStatus(primeiro);
    EXPECT_EQ(helper().getRotaExecucaoStatus(run).size(), 1);
}

TEST_F(DatabaseRotasTest, DeletingTheRoutesOfSellerAndStoreTakesEverythingOfThem) {
    // Gives each route two stops, two runs on different days and one outcome. Four routes make 8
    // stops, 8 runs and 4 outcomes before the delete.
    const auto povoar = [&](qint64 r) {
        parada(r, clientes[0], 1);
        parada(r, clientes[1], 2);
        const qint64 run = execucao(r, at(kHoje));
        status(run, clientes[0], "pulado");
        execucao(r, at(kHoje.addDays(-1)), true);
    };
    const qint64 ativa = rota("Ativa", vendedores[0], lojas[0]);
    const qint64 inativa = rota("Inativa", vendedores[0], lojas[0], false);
    const qint64 outraLoja = rota("Outra loja", vendedores[0], lojas[1]);
    const qint64 outroVendedor = rota("Outro vendedor", vendedores[1], lojas[0]);
    for (qint64 r : {ativa, inativa, outraLoja, outroVendedor})
        povoar(r);

    DatabaseRotas::deleteAllRotasForVendedorLoja(*db, vendedores[0], lojas[0]);

    EXPECT_FALSE(helper().getRota(ativa));
    // Inactive routes go too, although the seller and store list leaves them out.
    EXPECT_FALSE(helper().getRota(inativa));
    for (qint64 r : {outraLoja, outroVendedor}) {
        EXPECT_TRUE(helper().getRota(r));
        EXPECT_EQ(helper().getRotaClientesByRota(r).size(), 2);
    }
    // Half of everything remains, for the two routes that differ in store or seller: 2 × 2 stops,
    // 2 × 2 runs and 2 × 1 outcomes. Counting whole tables also catches rows left behind by the
    // deleted routes.
    EXPECT_EQ(count("rotas_clientes"), 4);
    EXPECT_EQ(count("rota_execucao"), 4);
    EXPECT_EQ(count("rota_execucao_status"), 2);
}

// The deletion is all or nothing. Only route B has an order, yet A and the stops, runs and
// outcomes of both must survive, so whatever was removed before the constraint failed has to be
// rolled back.
TEST_F(DatabaseRotasTest, DeletingTheRoutesLeavesEverythingWhenAnOrderStillRefersToOne) {
    const qint64 primeira = rota("A", vendedores[0], lojas[0]);
    const qint64 comPedido = rota("B", vendedores[0], lojas[0]);
    for (qint64 r : {primeira, comPedido}) {
        parada(r, clientes[0], 1);
        status(execucao(r, at(kHoje)), clientes[0], "com_pedido");
    }
    db->insertRow("pedidos", {{"id_vendedor", vendedores[0]},
                              {"id_loja", lojas[0]},
                              {"id_cliente", clientes[0]},
                              {"id_rota", comPedido},
                              {"data_pedido", "2025-03-07T10:00:00.000"},
                              {"data_criacao", "2025-03-07T10:00:00.000"}});

    EXPECT_THROW(DatabaseRotas::deleteAllRotasForVendedorLoja(*db, vendedores[0], lojas[0]), DatabaseError);

    EXPECT_EQ(count("rotas"), 2);
    EXPECT_EQ(count("rotas_clientes"), 2);
    EXPECT_EQ(count("rota_execucao"), 2);
    EXPECT_EQ(count("rota_execucao_status"), 2);
}

} // namespace
