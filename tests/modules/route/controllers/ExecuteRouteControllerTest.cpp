/*
 * Tests the controller that carries out a route for a day: opening or resuming the run, recording
 * outcomes per client, moving between clients, saving and finishing. It works on a seeded
 * database, while the dialogs and the order form are scripted objects that give prepared answers
 * and note what they were asked. Loads end through the event loop and saves run in a write lane
 * shared by the controllers. A test therefore sets its answers first, acts, waits for writes and
 * events, and only then compares rows, messages and position.
 */
#include "modules/route/controllers/ExecuteRouteController.h"

#include "support/route/RotaSeed.h"
#include "support/route/ScriptedExecuteRouteDialogs.h"
#include "support/route/ScriptedOrderFormLauncher.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

const QDate kHoje(2025, 3, 5); // a Wednesday

// Keeps what the controller announces through its signals, next to helpers that turn rows into
// short strings, so that a whole table can be compared in one line.
class ExecuteRouteControllerTest : public testing::Test {
protected:
    // The hook is static and would carry over into the next test, so it is removed first. Waiting
    // for the writes and delivering their events has to happen here, while the database and the
    // scripted objects still exist.
    void TearDown() override {
        ExecuteRouteController::setGanchoGravacaoParaTeste({});
        ExecuteRouteController::aguardarGravacoes();
        QCoreApplication::processEvents();
    }

    // Opens the execution of a route as the screen does and waits for the load to end.
    std::unique_ptr<ExecuteRouteController> abrir(qint64 idRota) {
        // The route must exist, since the result of the lookup is dereferenced unchecked.
        return abrir(*seed.helper().getRota(idRota));
    }
    std::unique_ptr<ExecuteRouteController> abrir(const Rota &rota) {
        auto c = std::make_unique<ExecuteRouteController>(rota, seed.helper(), *seed.state, clock, dialogs,
                                                          formulario);
        // Connected before carregar, so that messages sent during the load are caught too.
        QObject::connect(c.get(), &ExecuteRouteController::mensagem,
                         [this](const QString &texto, ExecuteRouteController::Cor cor, int) {
                             mensagens << texto;
                             cores << cor;
                         });
        QObject::connect(c.get(), &ExecuteRouteController::fecharTela, [this] { fechou = true; });
        QObject::connect(c.get(), &ExecuteRouteController::voltarAoInicio, [this] { noInicio = true; });
        c->carregar();
        // Declining the reset closes the screen, so waiting for carregando alone might not end.
        // fechou is not cleared here: after a closing, a further abrir in the same test would no
        // longer wait for its load.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c->carregando() || fechou; }, 60000));
        return c;
    }

    // Saves and waits for the write to be done.
    void salvar(ExecuteRouteController &c) {
        bool feito = false;
        c.salvarEstadoExecucao([&] { feito = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return feito; }, 60000));
    }
    // Waits until the queued writes have run, then delivers their results. The second round is for
    // events that the first one posted.
    void esperarGravacoes() {
        ExecuteRouteController::aguardarGravacoes();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The run rows as "data_execucao|indice|finalizada".
    QStringList execucoes() {
        QStringList linhas;
        for (const DbRow &row : seed.rows("SELECT * FROM rota_execucao ORDER BY id"))
            linhas << QStringLiteral("%1|%2|%3")
                          .arg(row["data_execucao"].toString())
                          .arg(row["indice_atual"].toInt())
                          .arg(row["finalizada"].toInt());
        return linhas;
    }
    // The outcome rows of a run as "client:word:justification", in id order.
    QStringList linhas(qint64 idExecucao) {
        // A missing reason becomes "-", which keeps NULL apart from an empty text. A client that
        // rotaCom did not create has no name in nomes and shows as an empty one.
        QStringList texto;
        for (const DbRow &row :
             seed.rows("SELECT * FROM rota_execucao_status WHERE id_execucao = ? ORDER BY id", {idExecucao}))
            texto << QStringLiteral("%1:%2:%3")
                         .arg(nomes.value(row["id_cliente"].toLongLong()), row["status"].toString(),
                              row["justificativa"].isNull() ? QStringLiteral("-")
                                                            : row["justificativa"].toString());
        return texto;
    }

    // The outcome rows of a run as "client data_atualizacao", in id order.
    QStringList horas(qint64 idExecucao) {
        QStringList texto;
        for (const DbRow &row :
             seed.rows("SELECT * FROM rota_execucao_status WHERE id_execucao = ? ORDER BY id", {idExecucao}))
            texto << nomes.value(row["id_cliente"].toLongLong()) + " " + row["data_atualizacao"].toString();
        return texto;
    }

    // A route of clients named A..(A+n-1), in that order.
    qint64 rotaCom(int n) {
        // clientes describes the latest route only, so index i is the client at position i of it.
        // nomes is not cleared, so rows of earlier routes can still be named.
        clientes.clear();
        for (int i = 0; i < n; ++i) {
            const QString nome = QString(QChar('A' + i));
            clientes << seed.cliente(nome);
            nomes.insert(clientes.last(), nome);
        }
        return seed.rota("Rota Centro", clientes);
    }

    RotaSeed seed;
    ManualClock clock{QDateTime(kHoje, QTime(10, 0))};
    ScriptedExecuteRouteDialogs dialogs;
    ScriptedOrderFormLauncher formulario;
    QList<qint64> clientes;
    QHash<qint64, QString> nomes;
    // Filled in step with cores, one entry each per message. A test that clears only this list can
    // no longer pair the two by index.
    QStringList mensagens;
    QList<ExecuteRouteController::Cor> cores;
    // Set by the signals and not reset within a test.
    bool fechou = false;
    bool noInicio = false;
};

TEST_F(ExecuteRouteControllerTest, FirstOpeningOfTheDayStartsARunThatLaterOpeningsReuse) {
    const qint64 rota = rotaCom(3);
    {
        // The block destroys the first controller before the next opening, as when the screen is
        // closed.
        auto c = abrir(rota);
        EXPECT_EQ(c->clientes().size(), 3);
        EXPECT_EQ(c->indiceAtual(), 0);
        ASSERT_TRUE(c->execucao());
        EXPECT_FALSE(c->execucao()->finalizada);
    }
    // The run's date is stored as midnight of the day, while the time of the last update, checked
    // next, comes from the clock.
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|0|0"});
    EXPECT_EQ(seed.rows("SELECT data_ultima_atualizacao FROM rota_execucao")[0]["data_ultima_atualizacao"],
              "2025-03-05T10:00:00.000");

    clock.setNow(QDateTime(kHoje, QTime(18, 0)));
    auto mesmoDia = abrir(rota);
    EXPECT_EQ(execucoes().size(), 1) << "the same run again";

    // Only 21 hours after the first opening but on another date: the calendar day decides, not the
    // time that has passed.
    clock.setNow(QDateTime(kHoje.addDays(1), QTime(7, 0)));
    auto diaSeguinte = abrir(rota);
    EXPECT_EQ(execucoes(), (QStringList{"2025-03-05T00:00:00.000|0|0", "2025-03-06T00:00:00.000|0|0"}))
        << "a new run; yesterday's stays open";
    EXPECT_TRUE(mensagens.isEmpty());
}

// The search for a client without an outcome begins at the saved position, runs to the end and
// then wraps to the start. "pulado" does not count as an outcome, whereas "visitado" does.
TEST_F(ExecuteRouteControllerTest, AnOpenRunResumesAtTheFirstClientWithoutAnOutcome) {
    struct Caso {
        const char *nome;
        int clientes;
        int salvo;
        QStringList linhas; // "<position>:<word>"
        int esperado;
    };
    // With six clients, saved position 2 and outcomes at 2 and 3, the search stops at 4. With
    // outcomes at 2, 3 and 4 of five, it wraps to 0. A saved 7 in a list of five begins at 0 and
    // is not held to 4; if everyone is attended, there is nothing to find and the 7 is held to the
    // last client, position 1 of two.
    const QList<Caso> casos = {
        {"onward from the saved position", 6, 2, {"2:com_pedido", "3:sem_pedido"}, 4},
        {"wraps to an earlier client", 5, 2, {"2:com_pedido", "3:visitado", "4:sem_pedido"}, 0},
        {"everyone attended keeps the position", 3, 2, {"0:com_pedido", "1:com_pedido", "2:sem_pedido"}, 2},
        {"a skipped client has no outcome", 4, 1, {"1:com_pedido", "2:pulado"}, 2},
        {"a position beyond a shortened list", 5, 7, {}, 0},
        {"beyond the list, all attended: the last client", 2, 7, {"0:com_pedido", "1:sem_pedido"}, 1},
    };
    for (const Caso &caso : casos) {
        // A new route per case, so the open run of one case cannot be picked up by the next.
        const qint64 rota = rotaCom(caso.clientes);
        const qint64 execucao = seed.execucao(rota, kHoje, caso.salvo);
        // The part before the colon is the position in the route and the rest is the stored word.
        for (const QString &linha : caso.linhas)
            seed.status(execucao, clientes.at(linha.section(':', 0, 0).toInt()), linha.section(':', 1));
        auto c = abrir(rota);
        EXPECT_EQ(c->indiceAtual(), caso.esperado) << caso.nome;
    }
}

TEST_F(ExecuteRouteControllerTest, LoadReadsClientsOutcomesAndTheRoutesOrders) {
    const qint64 rota = rotaCom(5); // A B C D E
    const qint64 execucao = seed.execucao(rota, kHoje, 0);
    // B has a reason, C a word the controller does not know, and D an outcome although it is
    // deleted further down.
    seed.status(execucao, clientes[1], "sem_pedido", QStringLiteral("Fechado"));
    seed.status(execucao, clientes[2], "estranho");
    seed.status(execucao, clientes[3], "visitado");
    // Orders of the route on other days; E has two, the older of 1 March wins.
    const qint64 antigo = seed.pedido(clientes[4], rota, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    seed.pedido(clientes[4], rota, QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
    seed.pedido(clientes[0], rota, QDateTime(QDate(2025, 2, 20), QTime(9, 0)));
    // Has no route, so it must not mark C although it is from the same day.
    seed.pedido(clientes[2], std::nullopt, QDateTime(QDate(2025, 3, 5), QTime(9, 0))); // another route
    const qint64 fora = seed.cliente("Fora da rota");
    seed.pedido(fora, rota, QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
    // Leaves D's outcome row behind, which still shows up in the summary below.
    seed.apagarCliente(clientes[3]);

    auto c = abrir(rota);
    ASSERT_EQ(c->clientes().size(), 4) << "the deleted client is left out";
    EXPECT_EQ(c->clientes()[3].razaoSocial, "E");
    EXPECT_EQ(c->statusVisitas().value(clientes[1]), StatusVisita::semPedido);
    EXPECT_EQ(c->justificativa(clientes[1]), "Fechado");
    EXPECT_FALSE(c->temStatus(clientes[2])) << "an unknown word is ignored";
    EXPECT_EQ(c->statusVisitas().value(clientes[0]), StatusVisita::comPedido);
    EXPECT_EQ(c->statusVisitas().value(clientes[4]), StatusVisita::comPedido);
    EXPECT_EQ(c->pedidosPorCliente().value(clientes[4]), antigo);
    // The outsider is not in the client list, but its order carries this route's id, so it is
    // marked as well.
    EXPECT_EQ(c->statusVisitas().value(fora), StatusVisita::comPedido);
    // The visited are B and D from their rows, plus A, E and the outsider from their orders: 5.
    // pendentes is clients minus visited, 4 - 5 = -1, and is not held at zero. C's unknown word
    // adds nothing.
    EXPECT_EQ(c->resumo(), (ResumoExecucao{.clientes = 4,
                                           .visitados = 5, // D's stored row and the outsider count too
                                           .comPedido = 3,
                                           .semPedido = 1,
                                           .pendentes = -1,
                                           .pulados = 0}));
    // A has no stored row, only an order, so the search still sees it as open and stops there.
    EXPECT_EQ(c->indiceAtual(), 0) << "the resume position comes before the orders are applied";
}

// The order of A belongs to the route, yet it marks nobody while no seller and store are selected.
TEST_F(ExecuteRouteControllerTest, WithoutASelectedSellerOrStoreTheOrdersAreNotApplied) {
    const qint64 rota = rotaCom(2);
    seed.pedido(clientes[0], rota, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    seed.semSelecao();
    auto c = abrir(rota);
    EXPECT_EQ(c->statusVisitas().size(), 0);
    EXPECT_TRUE(c->pedidosPorCliente().isEmpty());
}

TEST_F(ExecuteRouteControllerTest, AFailingLoadShowsTheErrorAndLeavesTheListEmpty) {
    const qint64 rota = rotaCom(2);
    // A date that cannot be read in one client makes the whole load fail: A is fine, but it is not
    // shown by itself either. The message has to name the table and column so that the bad value
    // can be found.
    seed.db->execute("UPDATE clientes SET data_criacao = 'ontem' WHERE id = ?", {clientes[1]});
    auto c = abrir(rota);
    EXPECT_TRUE(c->clientes().isEmpty());
    EXPECT_FALSE(c->carregando());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro ao carregar clientes da rota: ")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("clientes.data_criacao")) << mensagens[0].toStdString();
    EXPECT_EQ(cores[0], ExecuteRouteController::Cor::erro);

    // Only the texts are cleared; cores still holds the colour of the first error.
    mensagens.clear();
    // A route without an id cannot be looked up. The load reports it with the same opening words
    // and must not leave carregando set.
    Rota semId = *seed.helper().getRota(rota);
    semId.id.reset();
    auto d = abrir(semId);
    EXPECT_TRUE(d->clientes().isEmpty());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro ao carregar clientes da rota: Exception: "));
}

// Opening a finished run of the same day asks whether to start over. Saying yes opens the run
// again at position 0, turns the rows of clients with orders into com_pedido without a reason, and
// removes the other rows.
TEST_F(ExecuteRouteControllerTest, ResetOfAFinishedRunKeepsOnlyTheClientsWithOrders) {
    const qint64 rota = rotaCom(4); // A B C D
    const qint64 execucao = seed.execucao(rota, kHoje, 3, true);
    seed.status(execucao, clientes[0], "sem_pedido", QStringLiteral("Fechado")); // A has an order
    seed.status(execucao, clientes[1], "com_pedido");                            // B has an order
    seed.status(execucao, clientes[2], "sem_pedido", QStringLiteral("Ausente")); // C has none
    seed.status(execucao, clientes[3], "pulado");                                // D has none
    // One order for A and two for B. The question below carries the number 3, so it counts orders
    // and not clients.
    for (const qint64 cliente : {clientes[0], clientes[1], clientes[1]})
        seed.pedido(cliente, rota, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    // Kept so that the later check can prove that A's row was changed in place, not deleted and
    // written again under a new id.
    const qint64 idLinhaA =
        seed.rows("SELECT id FROM rota_execucao_status WHERE id_cliente = ?", {clientes[0]})[0]["id"]
            .toLongLong();
    // A later time than the one the rows were seeded with, so an updated row can be recognised.
    clock.setNow(QDateTime(kHoje, QTime(15, 0)));
    // The question comes up during the load, so the answer must be ready before abrir.
    dialogs.respostaReset = true;

    auto c = abrir(rota);
    EXPECT_EQ(dialogs.perguntas, QStringList{"reset:3"});
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|0|0"});
    // A loses both its sem_pedido and the reason "Fechado", because the order outweighs them. C
    // and D have no order and are gone.
    EXPECT_EQ(linhas(execucao), (QStringList{"A:com_pedido:-", "B:com_pedido:-"}));
    EXPECT_EQ(seed.rows("SELECT id, data_atualizacao FROM rota_execucao_status WHERE id_cliente = ?",
                        {clientes[0]})[0],
              (DbRow{{"id", idLinhaA}, {"data_atualizacao", "2025-03-05T15:00:00.000"}}));
    EXPECT_EQ(c->indiceAtual(), 0);
    EXPECT_TRUE(c->clientesPulados().isEmpty());
    EXPECT_TRUE(c->justificativas().isEmpty());
    EXPECT_EQ(c->statusVisitas().size(), 2) << "the orders mark A and B again";
    EXPECT_FALSE(fechou);
}

// The reset rewrites rows that exist and does not insert any, so a client known only by an order
// stays without a row.
TEST_F(ExecuteRouteControllerTest, ResetAddsNoRowForAClientWithAnOrderButNoRow) {
    const qint64 rota = rotaCom(2);
    const qint64 execucao = seed.execucao(rota, kHoje, 1, true);
    seed.pedido(clientes[0], rota, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    dialogs.respostaReset = true;
    abrir(rota);
    EXPECT_TRUE(linhas(execucao).isEmpty());
}

TEST_F(ExecuteRouteControllerTest, DecliningTheResetClosesTheScreenAndLeavesTheRunFinished) {
    const qint64 rota = rotaCom(2);
    const qint64 execucao = seed.execucao(rota, kHoje, 1, true);
    seed.status(execucao, clientes[0], "sem_pedido");
    // The dump is compared as a whole, so a change in a table nobody thought of would show up too.
    const QString antes = seed.dump();
    dialogs.respostaReset = false;
    auto c = abrir(rota);
    EXPECT_EQ(dialogs.perguntas, QStringList{"reset:0"});
    EXPECT_TRUE(fechou);
    // Lets a write that was still under way finish; otherwise the comparison could run before it.
    esperarGravacoes();
    EXPECT_EQ(seed.dump(), antes);
}

// The reset has to delete A's row, since A has no order, and the trigger refuses that. The
// unchanged dump shows that the steps belong together: neither the opened run nor B's refreshed
// row may remain.
TEST_F(ExecuteRouteControllerTest, AFailingResetLeavesTheFinishedRunAsItWas) {
    const qint64 rota = rotaCom(2);
    const qint64 execucao = seed.execucao(rota, kHoje, 1, true);
    seed.status(execucao, clientes[0], "sem_pedido");
    seed.status(execucao, clientes[1], "com_pedido");
    seed.pedido(clientes[1], rota, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    seed.db->execute("CREATE TRIGGER falha BEFORE DELETE ON rota_execucao_status "
                     "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    // Taken after the trigger was created, in case the dump includes it.
    const QString antes = seed.dump();
    dialogs.respostaReset = true;
    auto c = abrir(rota);
    EXPECT_EQ(seed.dump(), antes);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains("disco cheio"));
}

TEST_F(ExecuteRouteControllerTest, SaveWritesTheRunAndEveryOutcomeInFirstOutcomeOrder) {
    const qint64 rota = rotaCom(4);
    // D gets its outcome from this order during the load, without a stored row. The first save is
    // what writes one.
    seed.pedido(clientes[3], rota, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    auto c = abrir(rota);
    const qint64 execucao = *c->execucao()->id;
    // D (order) first, then C without order with a reason, B visited... set through a save hook
    // would be cheating; the state comes from the stored rows of a second opening instead.
    seed.status(execucao, clientes[2], "sem_pedido", QStringLiteral("Ausente"));
    seed.status(execucao, clientes[1], "visitado");
    // The first controller read the run before the rows above were added. It has to go, and the
    // second one reads them.
    c.reset();
    esperarGravacoes();
    auto d = abrir(rota);
    clock.setNow(QDateTime(kHoje, QTime(11, 30)));
    // Moving to a client also saves the run, so no separate call is needed.
    d->irParaCliente(3);
    esperarGravacoes();
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|3|0"});
    // C and B keep the order in which they were stored, and D comes last because it was added from
    // the orders after the rows were read.
    EXPECT_EQ(linhas(execucao), (QStringList{"C:sem_pedido:Ausente", "B:visitado:-", "D:com_pedido:-"}));
    // Only an outcome the save changed takes its time; those read back keep the time they were
    // recorded at, also through later saves.
    const QString lido = RotaSeed::kCriacao;
    EXPECT_EQ(horas(execucao), (QStringList{"C " + lido, "B " + lido, "D 2025-03-05T11:30:00.000"}));
    clock.setNow(QDateTime(kHoje, QTime(11, 30, 5)));
    // An answer without a reason: it confirms the outcome and leaves the reason empty.
    dialogs.respostaSemPedido = RespostaSemPedido{};
    // B goes from visitado to sem_pedido, a real change, and is the only row to get the time
    // 11:30:05.
    d->marcarSemPedido(d->clientes().at(1));
    esperarGravacoes();
    EXPECT_EQ(horas(execucao),
              (QStringList{"C " + lido, "B 2025-03-05T11:30:05.000", "D 2025-03-05T11:30:00.000"}));
}

TEST_F(ExecuteRouteControllerTest, OverlappingSavesLeaveTheLastSnapshot) {
    const qint64 rota = rotaCom(3);
    // entrou reports that the first write has begun, and solta keeps it there until the test has
    // asked for the second.
    QSemaphore entrou, solta;
    int chamadas = 0;
    // Blocks only on its first call, so later rows and saves pass freely. It has to run away from
    // the test's thread: the acquire would otherwise stop the very code that releases it.
    ExecuteRouteController::setGanchoGravacaoParaTeste([&](int) {
        if (++chamadas == 1) {
            entrou.release();
            solta.acquire();
        }
    });
    seed.pedido(clientes[0], rota, QDateTime(kHoje, QTime(9, 0)));
    // The first save holds a snapshot with A only.
    auto d = abrir(rota);
    d->irParaCliente(1);
    // Without this wait the second save might be asked for before the first is writing, and the
    // two would not overlap.
    ASSERT_TRUE(entrou.tryAcquire(1, 5000));
    clock.setNow(QDateTime(kHoje, QTime(10, 5)));
    d->irParaCliente(2); // asked while the first is writing
    solta.release();
    esperarGravacoes();
    // Position 2 comes from the save asked for last, whatever the first one still had to write.
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|2|0"});
    EXPECT_EQ(linhas(*d->execucao()->id), QStringList{"A:com_pedido:-"});
    // The second snapshot holds the same outcome for A: it keeps the first save's time.
    EXPECT_EQ(horas(*d->execucao()->id), QStringList{"A 2025-03-05T10:00:00.000"});
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(ExecuteRouteControllerTest, AFailingSaveLeavesTheEarlierSnapshotWhole) {
    const qint64 rota = rotaCom(4);
    for (int i = 0; i < 4; ++i)
        seed.pedido(clientes[i], rota, QDateTime(kHoje, QTime(9, i)));
    auto c = abrir(rota);
    // Puts a complete snapshot with four outcomes in the database, the state the failing save must
    // leave alone.
    salvar(*c);
    const QString antes = seed.dump();
    // Throws part-way through the rows, so some of the save's work has been done and must be taken
    // back.
    ExecuteRouteController::setGanchoGravacaoParaTeste([](int linha) {
        if (linha == 2)
            throw std::runtime_error("falha simulada");
    });
    // With a new time and a new position, any piece of the failed save that stayed behind would
    // change the dump.
    clock.setNow(QDateTime(kHoje, QTime(12, 0)));
    c->irParaCliente(3);
    esperarGravacoes();
    EXPECT_EQ(seed.dump(), antes);
    // A failing save of the position is not reported to the user, unlike a failing load or finish.
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(ExecuteRouteControllerTest, FinishWritesTheRunFinishedAndGoesBackToTheFirstScreen) {
    const qint64 rota = rotaCom(3);
    auto c = abrir(rota);
    c->irParaCliente(2);
    // Declining the question leaves the run open. Only the position written by the move is in the
    // row.
    dialogs.respostaEncerrar = false;
    c->encerrarRota();
    esperarGravacoes();
    EXPECT_FALSE(noInicio);
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|2|0"});

    dialogs.respostaEncerrar = true;
    c->encerrarRota();
    // Waits for the signal and not just for the write, since the way back to the first screen is
    // announced only once the finish is stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return noInicio; }, 60000));
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|2|1"});
    // The fields not named here are zero: nobody was visited, so all 3 clients are pending at the
    // end.
    EXPECT_EQ(dialogs.resumos.last(), (ResumoExecucao{.clientes = 3, .pendentes = 3}));

    c->aoFecharTela();
    esperarGravacoes();
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|2|1"})
        << "closing after a finish writes nothing";
}

TEST_F(ExecuteRouteControllerTest, AFailingFinishShowsTheErrorAndStays) {
    const qint64 rota = rotaCom(2);
    auto c = abrir(rota);
    // Fires only when finalizada becomes 1. Saves that keep the run open still go through, so the
    // finish is the part that fails.
    seed.db->execute(
        "CREATE TRIGGER falha BEFORE UPDATE OF finalizada ON rota_execucao WHEN NEW.finalizada = 1 "
        "BEGIN SELECT RAISE(ABORT, 'sem espaço'); END");
    dialogs.respostaEncerrar = true;
    c->encerrarRota();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mensagens.isEmpty(); }, 60000));
    EXPECT_TRUE(mensagens[0].startsWith("Erro ao finalizar rota: "));
    EXPECT_TRUE(mensagens[0].contains("sem espaço"));
    EXPECT_FALSE(noInicio);
    // The run in memory must stay open as well, or the screen would treat as finished what the
    // database holds as open.
    EXPECT_FALSE(c->execucao()->finalizada);
}

TEST_F(ExecuteRouteControllerTest, ClosingAnOpenRunSavesItsPosition) {
    const qint64 rota = rotaCom(3);
    {
        auto c = abrir(rota);
        c->irParaCliente(1);
        esperarGravacoes();
        // moved without saving, as a tap in the filtered list does before the screen closes
        c->irParaCliente(2);
        // The controller is destroyed right after this call, at the end of the block, so the write
        // must be able to finish without it.
        c->aoFecharTela();
    }
    esperarGravacoes();
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|2|0"});
}

// Two questions in a row: the first only offers to finish, and the second is the one that
// encerrarRota asks by itself. A no to the first must not lead to the second.
TEST_F(ExecuteRouteControllerTest, OfferToFinishLeadsToTheFinishQuestion) {
    const qint64 rota = rotaCom(1);
    auto c = abrir(rota);
    dialogs.respostaFinalizar = false;
    c->perguntarFinalizarRota();
    EXPECT_EQ(dialogs.perguntas, QStringList{"finalizar"}) << "Continuar leaves the run open";
    dialogs.respostaFinalizar = true;
    dialogs.respostaEncerrar = true;
    c->perguntarFinalizarRota();
    // The list keeps growing over both calls, so the first "finalizar" is still in it.
    EXPECT_EQ(dialogs.perguntas, (QStringList{"finalizar", "finalizar", "encerrar"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return noInicio; }, 60000));
}

TEST_F(ExecuteRouteControllerTest, ClosingTheScreenDuringADialogStopsTheAction) {
    const qint64 rota = rotaCom(1);
    auto c = abrir(rota);
    dialogs.respostaEncerrar = true;
    // Runs while the question is open and destroys the controller in the middle of its own
    // encerrarRota. When the answer yes arrives, the call must notice this and stop before it uses
    // any member.
    dialogs.durante = [&] { c.reset(); };
    // A plain pointer for the call, because c is emptied while the call is still running.
    ExecuteRouteController *semDono = c.get();
    semDono->encerrarRota();
    esperarGravacoes();
    EXPECT_FALSE(noInicio);
    EXPECT_EQ(execucoes(), QStringList{"2025-03-05T00:00:00.000|0|0"});
}

// ---- Visit actions ----

// Lets worker reads and the write lane settle, several rounds for chained steps.
void assentar() {
    // A result delivered by processEvents can start the next read or write, which the following
    // round then waits for. Six rounds limit the length of such a chain; a longer one needs more.
    for (int i = 0; i < 6; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        ExecuteRouteController::aguardarGravacoes();
        QCoreApplication::processEvents();
    }
}

// Skipping records "pulado", then looks onward for a client without an outcome and wraps to the
// start. Clients skipped earlier are still open and can be landed on again.
TEST_F(ExecuteRouteControllerTest, SkipMovesToTheNextClientWithoutAnOutcome) {
    struct Caso {
        const char *nome;
        int clientes;
        int posicao;
        QStringList linhas; // "<position>:<word>" stored before opening
        int esperado;
        QString mensagem;
    };
    const QString roxo = "Cliente pulado. Clique em \"PULADOS\" para ver a lista.";
    const QString unico = "Este é o único cliente pendente na rota.";
    // From position 1 with 0 and 2 attended, the next open client is 3. From 4 with 1 to 3
    // attended, it wraps to 0. In the third case position 0 was skipped before and is still
    // chosen. In the last one nobody else is open, so the position stays at 2 and the warning
    // replaces the usual message.
    const QList<Caso> casos = {
        {"onward", 5, 1, {"0:com_pedido", "2:sem_pedido"}, 3, roxo},
        {"wraps before", 5, 4, {"1:com_pedido", "2:com_pedido", "3:visitado"}, 0, roxo},
        {"an earlier skipped client", 3, 1, {"0:pulado", "2:com_pedido"}, 0, roxo},
        {"the only pending client", 3, 2, {"0:com_pedido", "1:sem_pedido"}, 2, unico},
    };
    for (const Caso &caso : casos) {
        // The cases share one fixture, so the messages of the previous case have to go.
        mensagens.clear();
        cores.clear();
        const qint64 rota = rotaCom(caso.clientes);
        const qint64 execucao = seed.execucao(rota, kHoje, caso.posicao);
        for (const QString &linha : caso.linhas)
            seed.status(execucao, clientes.at(linha.section(':', 0, 0).toInt()), linha.section(':', 1));
        auto c = abrir(rota);
        // The chosen client has no outcome, so resuming must land on it. Otherwise the skip below
        // would hit someone else.
        ASSERT_EQ(c->indiceAtual(), caso.posicao) << caso.nome;
        // Remembered before the skip, since indiceAtual points to another client afterwards.
        const qint64 pulado = clientes.at(caso.posicao);
        c->pularCliente();
        assentar();
        EXPECT_EQ(c->indiceAtual(), caso.esperado) << caso.nome;
        EXPECT_EQ(mensagens, QStringList{caso.mensagem}) << caso.nome;
        EXPECT_EQ(cores.value(0), caso.mensagem == unico ? ExecuteRouteController::Cor::aviso
                                                         : ExecuteRouteController::Cor::roxo);
        EXPECT_TRUE(c->clientesPulados().contains(pulado));
        // value(0) gives an empty row when nothing was stored, so a missing row shows up as a
        // failed comparison and not as an access beyond the list.
        EXPECT_EQ(
            seed.rows("SELECT status, justificativa FROM rota_execucao_status WHERE id_execucao = ? AND "
                      "id_cliente = ?",
                      {execucao, pulado})
                .value(0)
                .value("status"),
            "pulado")
            << caso.nome;
    }
}

TEST_F(ExecuteRouteControllerTest, AFailingSkipWriteStopsBeforeTheMove) {
    const qint64 rota = rotaCom(3);
    auto c = abrir(rota);
    // Refuses only rows with "pulado", so the run itself can still be written.
    seed.db->execute("CREATE TRIGGER falha BEFORE INSERT ON rota_execucao_status WHEN NEW.status = 'pulado' "
                     "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    c->pularCliente();
    assentar();
    EXPECT_EQ(c->indiceAtual(), 0);
    EXPECT_TRUE(mensagens.isEmpty());
    // The client is marked in memory before the write and the failure does not undo that. Only the
    // move and the message wait for the write to succeed.
    EXPECT_TRUE(c->clientesPulados().contains(clientes[0]));
}

// Once nobody is pending, the controller offers to finish. Otherwise it goes one position on, and
// on the last client it stays; there, a visit without an order also brings up the summary.
TEST_F(ExecuteRouteControllerTest, AfterAnOutcomeTheRunMovesOnOrOffersToFinish) {
    struct Caso {
        const char *nome;
        int posicao;
        QStringList linhas;
        bool semPedido; // the no-order dialog, else an order saved in the form
        int esperado;
        QStringList perguntas;
    };
    // The move goes to the next position and not to the next open client: in the first case C
    // already has an order, yet the run goes from 1 to 2 while A is still open. In the second and
    // third cases A is open too, so finishing is not offered.
    const QList<Caso> casos = {
        {"an order on a middle client moves on", 1, {"2:com_pedido"}, false, 2, {}},
        {"an order on the last client stays", 2, {"1:com_pedido"}, false, 2, {}},
        {"no order on the last client shows the summary",
         2,
         {"1:com_pedido"},
         true,
         2,
         {"semPedido:C", "resumo"}},
        {"nothing pending offers to finish", 1, {"0:com_pedido", "2:sem_pedido"}, false, 1, {"finalizar"}},
        {"nothing pending after no order",
         1,
         {"0:com_pedido", "2:sem_pedido"},
         true,
         1,
         {"semPedido:B", "finalizar"}},
    };
    for (const Caso &caso : casos) {
        // The log of questions is shared by all cases, so it starts empty for each.
        dialogs.perguntas.clear();
        const qint64 rota = rotaCom(3);
        const qint64 execucao = seed.execucao(rota, kHoje, caso.posicao);
        for (const QString &linha : caso.linhas)
            seed.status(execucao, clientes.at(linha.section(':', 0, 0).toInt()), linha.section(':', 1));
        auto c = abrir(rota);
        ASSERT_EQ(c->indiceAtual(), caso.posicao) << caso.nome;
        // A copy, so it still names the client that was handled after the position has moved.
        const Cliente cliente = c->clientes().at(caso.posicao);
        if (caso.semPedido) {
            dialogs.respostaSemPedido = RespostaSemPedido{};
            c->marcarSemPedido(cliente);
        } else {
            // Plays the part of the form: it stores an order for the client and route it was
            // opened with, then reports that it was saved.
            formulario.formulario = [&](const OrderFormLauncher::Abertura &a) {
                seed.pedido(a.clienteInicial->id.value(), *a.idRota, QDateTime(kHoje, QTime(11, 0)));
                return OrderFormLauncher::Resultado::salvo;
            };
            c->iniciarPedido(cliente);
        }
        assentar();
        EXPECT_EQ(c->indiceAtual(), caso.esperado) << caso.nome;
        EXPECT_EQ(dialogs.perguntas, caso.perguntas) << caso.nome;
        EXPECT_EQ(c->statusVisitas().value(*cliente.id),
                  caso.semPedido ? StatusVisita::semPedido : StatusVisita::comPedido);
    }
}

// Follows the form through its results: left without saving, ended without an order, saved while
// still open, and reporting after the controller is gone.
TEST_F(ExecuteRouteControllerTest, TheOrderFormOpensOnTheKnownOrderAndItsResultIsRecorded) {
    const qint64 rota = rotaCom(3);
    const qint64 antigo = seed.pedido(clientes[0], rota, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    seed.pedido(clientes[0], rota, QDateTime(QDate(2025, 3, 3), QTime(9, 0)));
    const qint64 apagado = seed.pedido(clientes[1], rota, QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
    auto c = abrir(rota);
    const qint64 execucao = *c->execucao()->id;
    // Removed after the load, so the controller still remembers an order for B that no longer
    // exists. It has to look the order up again when the form opens.
    seed.db->execute("DELETE FROM pedidos WHERE id = ?", {apagado});

    c->iniciarPedido(c->clientes()[0]);
    assentar();
    ASSERT_EQ(formulario.aberturas.size(), 1);
    EXPECT_EQ(formulario.aberturas[0].pedido->id, antigo) << "the older of two orders";
    EXPECT_EQ(formulario.aberturas[0].clienteInicial->id, clientes[0]);
    EXPECT_EQ(formulario.aberturas[0].idRota, rota);
    EXPECT_EQ(c->indiceAtual(), 0) << "the form was left without saving";

    c->iniciarPedido(c->clientes()[1]);
    assentar();
    ASSERT_EQ(formulario.aberturas.size(), 2);
    EXPECT_FALSE(formulario.aberturas[1].pedido) << "an order deleted since: a new one";

    // The form itself can end without an order. That is recorded as sem_pedido with no reason.
    formulario.resultado = OrderFormLauncher::Resultado::semPedido;
    c->iniciarPedido(c->clientes()[2]);
    assentar();
    EXPECT_EQ(c->statusVisitas().value(clientes[2]), StatusVisita::semPedido);
    EXPECT_TRUE(linhas(execucao).contains("C:sem_pedido:-"));

    // The form saving while still open marks the client at once.
    formulario.aguardar = true;
    const qint64 outro = seed.cliente("Z");
    c->iniciarPedido(c->clientes()[2]);
    Pedido salvo;
    salvo.id = 777;
    salvo.idCliente = clientes[2];
    formulario.aberturas.last().onSaved(salvo);
    assentar();
    // The saved order replaces the sem_pedido recorded for the same client a moment ago.
    EXPECT_EQ(c->statusVisitas().value(clientes[2]), StatusVisita::comPedido);
    EXPECT_EQ(c->pedidosPorCliente().value(clientes[2]), 777);
    EXPECT_TRUE(linhas(execucao).contains("C:com_pedido:-"));
    // The form is still open while its controller goes away. The two calls below come too late and
    // must find nothing left to act on.
    c.reset();
    formulario.aberturas.last().onSaved(Pedido{.idCliente = outro});
    formulario.fechar(OrderFormLauncher::Resultado::salvo); // the screen is gone: nothing happens

    seed.semSelecao();
    auto d = abrir(rota);
    // Cleared after the opening, so only what iniciarPedido reports is compared.
    mensagens.clear();
    const int antes = int(formulario.aberturas.size());
    d->iniciarPedido(d->clientes()[0]);
    assentar();
    // Without a seller and a store the form must not be opened at all; the user gets the error
    // message in its place.
    EXPECT_EQ(formulario.aberturas.size(), antes);
    EXPECT_EQ(mensagens, QStringList{"Selecione um vendedor e uma loja primeiro"});
    EXPECT_EQ(cores.last(), ExecuteRouteController::Cor::erro);
}

TEST_F(ExecuteRouteControllerTest, TheSkippedListOpensTheClientOrItsOrder) {
    const qint64 rota = rotaCom(4);
    auto c = abrir(rota);
    // With nobody skipped there is only a grey notice, and the dialog is not shown.
    c->mostrarClientesPulados();
    EXPECT_EQ(mensagens, QStringList{"Nenhum cliente pulado pendente."});
    EXPECT_EQ(cores.last(), ExecuteRouteController::Cor::cinza);

    c->pularCliente(); // A
    assentar();
    c->pularCliente(); // B
    assentar();
    ASSERT_EQ(c->indiceAtual(), 2);
    // Choosing to see a client only moves the position: from 2 back to B at 1.
    dialogs.escolhaPulado = EscolhaPulado{EscolhaPulado::Acao::verCliente, clientes[1]};
    c->mostrarClientesPulados();
    assentar();
    ASSERT_EQ(dialogs.puladosMostrados.size(), 1);
    EXPECT_EQ(dialogs.puladosMostrados[0].size(), 2);
    EXPECT_EQ(dialogs.puladosMostrados[0][0].razaoSocial, "A") << "in route order";
    EXPECT_EQ(c->indiceAtual(), 1);

    // Saves an order as the real form would, which the second choice below needs.
    formulario.formulario = [&](const OrderFormLauncher::Abertura &a) {
        seed.pedido(a.clienteInicial->id.value(), *a.idRota, QDateTime(kHoje, QTime(11, 0)));
        return OrderFormLauncher::Resultado::salvo;
    };
    dialogs.escolhaPulado = EscolhaPulado{EscolhaPulado::Acao::iniciarPedido, clientes[0]};
    c->mostrarClientesPulados();
    assentar();
    ASSERT_EQ(formulario.aberturas.size(), 1);
    EXPECT_EQ(formulario.aberturas[0].clienteInicial->id, clientes[0]);
    EXPECT_EQ(c->indiceAtual(), 1) << "moved to A, then on to the next client";
    // B was skipped and only looked at, so it stays on the list.
    EXPECT_EQ(c->clientesPuladosPendentes().size(), 1) << "A's order takes it off the list";
    EXPECT_EQ(c->resumo().pulados, 1);
}

// The filters split the five clients like this: A is atendido, D is nao_atendido, C and E are
// pendente. B, who was only visited, belongs to none of them.
TEST_F(ExecuteRouteControllerTest, FooterFilterMovesTheCardOnlyWhenOneClientIsShown) {
    const qint64 rota = rotaCom(5);
    const qint64 execucao = seed.execucao(rota, kHoje, 0);
    seed.status(execucao, clientes[0], "com_pedido");
    seed.status(execucao, clientes[1], "visitado");
    seed.status(execucao, clientes[3], "sem_pedido");
    auto c = abrir(rota);
    // Starts on the last client, so that the jump made by the filter can be seen.
    c->irParaCliente(4);
    c->escolherFiltro(QStringLiteral("pendente"));
    EXPECT_EQ(c->indiceAtual(), 2) << "the first client without an outcome";
    EXPECT_EQ(c->clientesFiltrados().size(), 2);
    // A filter is already active here, so a list is on view and switching to another filter leaves
    // the position at C, although C is not in the new list.
    c->escolherFiltro(QStringLiteral("atendido"));
    EXPECT_EQ(c->indiceAtual(), 2) << "from a list the position stays";
    EXPECT_EQ(c->clientesFiltrados().size(), 1);
    // Picking an entry moves to that client and drops the filter, so the next filter starts from
    // the single card again and may move the position to D.
    c->selecionarDaLista(0);
    EXPECT_EQ(c->indiceAtual(), 0);
    EXPECT_FALSE(c->filtro());
    EXPECT_EQ(c->clientesFiltrados().size(), 5) << "visited clients only without a filter";
    c->escolherFiltro(QStringLiteral("nao_atendido"));
    EXPECT_EQ(c->indiceAtual(), 3);
    EXPECT_EQ(ExecuteRouteController::filtroLabel(c->filtro()), "Não Atendidos");
}

// Fields are joined with a comma and a space, and absent and empty ones are both passed over, so
// no stray separators appear. The postal code gets its prefix only when it has a value.
TEST(ExecuteRouteAddressTest, FullAddressJoinsTheClientsOwnFields) {
    struct Caso {
        Cliente cliente;
        QString esperado;
    };
    // The first case shows that texts are taken as they are: the spaces around " Rua A " remain.
    // The postal code is not reformatted either, so one without a hyphen stays that way.
    const QList<Caso> casos = {
        {{.endereco = " Rua A ",
          .numero = "12",
          .complemento = "",
          .bairro = "Centro",
          .cidade = "Recife",
          .uf = "PE",
          .cep = "50000-000"},
         " Rua A , 12, Centro, Recife, PE, CEP: 50000-000"},
        {{.endereco = "Rua B", .cep = "01001000"}, "Rua B, CEP: 01001000"},
        {{.bairro = "Boa Vista"}, "Boa Vista"},
        {{}, ""},
        {{.numero = "", .cep = ""}, ""},
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(ExecuteRouteController::formatarEnderecoCompleto(caso.cliente), caso.esperado);
}

} // namespace
