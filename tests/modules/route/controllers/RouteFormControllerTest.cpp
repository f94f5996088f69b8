/*
 * Checks a route form controller end to end: field validation, the client list and its order, the
 * next-run date, and the rows a save writes. A typical test seeds clients and perhaps a route,
 * opens a controller on them, drives its setters as a form would, calls salvar() and then compares
 * both the emitted signals and the stored rows. The seed and the clock belong to the fixture, so
 * controllers opened in one test work on the same data and see the same time. Clients and routes
 * have to be seeded before a controller is opened, because opening loads the client list straight
 * away.
 */
#include "modules/route/controllers/RouteFormController.h"

#include "database/Database.h"

#include "support/route/RotaSeed.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Tipo = TipoFrequenciaRota;

// Expected dates and timestamps below are worked out from this moment, so changing it means
// recomputing them.
const QDateTime kAgora(QDate(2025, 3, 5), QTime(10, 30)); // a Wednesday

// GoogleTest builds a new fixture object for each test, so the seed is constructed again every
// time and row counts are not carried over from another test.
class RouteFormControllerTest : public testing::Test {
protected:
    // Without an id the controller gets no route and starts a new one; with an id it edits the
    // stored route read through the same helper.
    std::unique_ptr<RouteFormController> abrir(std::optional<qint64> idRota = std::nullopt) {
        std::optional<Rota> rota = idRota ? seed.helper().getRota(*idRota) : std::nullopt;
        auto c = std::make_unique<RouteFormController>(rota, seed.helper(), *seed.state, clock);
        c->carregarClientes();
        return c;
    }
    QStringList nomesExibidos(const RouteFormController &c) const {
        QStringList nomes;
        // clientesParaExibir() yields indexes into clientes(), not clients, so the names come out
        // in display order while the underlying list keeps its own.
        for (const int i : c.clientesParaExibir())
            nomes << c.clientes().at(i).razaoSocial;
        return nomes;
    }
    // (cliente, ordem) of the route's stops by ordem.
    QList<QPair<qint64, int>> paradas(qint64 idRota) const {
        // The pairs keep the order in which the helper returns the stops, so a comparison checks
        // the sequence as well as the numbers.
        QList<QPair<qint64, int>> lista;
        for (const RotaCliente &p : seed.helper().getRotaClientesByRota(idRota))
            lista << qMakePair(p.idCliente, p.ordem);
        return lista;
    }
    const Cliente &cliente(const RouteFormController &c, qint64 id) const {
        for (const Cliente &x : c.clientes())
            if (x.id == id)
                return x;
        // There is no reference to return when the id is absent, so the lookup throws and the test
        // ends as failed here instead of going on with a wrong client.
        throw std::runtime_error("client not offered");
    }

    RotaSeed seed;
    ManualClock clock{kAgora};
};

// Runs one controller through a table of inputs. An empty optional in a row means that the field
// must have no error.
TEST_F(RouteFormControllerTest, ValidationNamesTheFieldOfTheChosenType) {
    struct Case {
        Tipo tipo;
        QString texto;
        std::optional<QString> intervalo;
        std::optional<QString> diaMes;
    };
    const QString informeIntervalo = "Informe o intervalo em dias";
    const QString intervaloInvalido = "O intervalo deve ser um número maior que zero";
    const QString informeDia = "Informe o dia do mês";
    const QString diaInvalido = "O dia deve ser entre 1 e 31";
    // The same text can be right for one type and wrong for another: "32" is accepted as an
    // interval, which has no upper limit of 31, but is refused as a day of the month.
    const Case cases[] = {
        {Tipo::aCadaXDias, "", informeIntervalo, {}},
        {Tipo::aCadaXDias, "0", intervaloInvalido, {}},
        {Tipo::aCadaXDias, "abc", intervaloInvalido, {}},
        {Tipo::aCadaXDias, "-2", intervaloInvalido, {}},
        {Tipo::aCadaXDias, "32", {}, {}},
        {Tipo::diaMes, "", {}, informeDia},
        {Tipo::diaMes, "0", {}, diaInvalido},
        {Tipo::diaMes, "abc", {}, diaInvalido},
        {Tipo::diaMes, "32", {}, diaInvalido},
        {Tipo::diaMes, "31", {}, {}},
        {Tipo::nenhuma, "abc", {}, {}},
    };
    auto c = abrir();
    c->setNome("Rota");
    for (const Case &k : cases) {
        SCOPED_TRACE(QString("%1 '%2'").arg(tipoFrequenciaRotaName(k.tipo), k.texto).toStdString());
        c->setTipoFrequencia(k.tipo);
        // Both texts are set in every pass, with a blank for the one not under test; otherwise a
        // value from the previous row would remain, since the controller is shared by all rows.
        c->setIntervaloTexto(k.tipo == Tipo::aCadaXDias ? k.texto : QString());
        c->setDiaMesTexto(k.tipo == Tipo::diaMes ? k.texto : QString());
        const RouteFormController::Erros e = c->validar();
        EXPECT_EQ(e.intervalo, k.intervalo);
        EXPECT_EQ(e.diaMes, k.diaMes);
        EXPECT_FALSE(e.nome);
    }

    // No weekday has been chosen and the name is only spaces, so two errors must be reported
    // together. Here they are read from erros(), which salvar() fills, and not from the return
    // value of validar().
    c->setTipoFrequencia(Tipo::diaSemana);
    c->setNome("   ");
    EXPECT_FALSE(c->salvar());
    EXPECT_EQ(c->erros().nome, "Informe o nome da rota");
    EXPECT_EQ(c->erros().diaSemana, "Selecione um dia da semana");
    EXPECT_EQ(seed.count("rotas"), 0) << "nothing is written while a field is invalid";
}

TEST_F(RouteFormControllerTest, NewRouteWritesEveryColumnAndItsStopsInOrder) {
    // The lower-case "beta" is what tests the sort: by plain character codes it would come after
    // "Gama".
    const qint64 a = seed.cliente("Alfa"), b = seed.cliente("beta"), c3 = seed.cliente("Gama");
    auto c = abrir();
    EXPECT_EQ(nomesExibidos(*c), (QStringList{"Alfa", "beta", "Gama"})) << "sorted ignoring case";
    c->setNome("  Rota Norte  ");
    c->setTipoFrequencia(Tipo::diaSemana);
    c->setDiaSemana(1);
    c->setIntervaloTexto("4"); // kept although the type does not use it
    // The clients are added in an order that differs from the alphabetical one, so the later
    // checks can tell the order of adding from the sorted order.
    c->definirClienteNaRota(cliente(*c, c3), true);
    c->definirClienteNaRota(cliente(*c, a), true);
    c->definirClienteNaRota(cliente(*c, b), true);
    EXPECT_EQ(nomesExibidos(*c), (QStringList{"Gama", "Alfa", "beta"})) << "the route's clients first";
    // A spy records only what is emitted after it is constructed, so both must exist before
    // salvar() is called.
    QSignalSpy mensagens(c.get(), &RouteFormController::mensagem);
    QSignalSpy salvo(c.get(), &RouteFormController::salvo);
    ASSERT_TRUE(c->salvar());
    ASSERT_EQ(salvo.size(), 1);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens.at(0).at(0).toString(), "Rota salva com sucesso!");
    EXPECT_TRUE(mensagens.at(0).at(1).toBool());
    EXPECT_EQ(mensagens.at(0).at(2).toInt(), 4000);

    const DbRows rows = seed.rows("SELECT * FROM rotas");
    ASSERT_EQ(rows.size(), 1);
    const DbRow &r = rows.first();
    EXPECT_EQ(r.value("nome").toString(), "Rota Norte");
    EXPECT_EQ(r.value("id_vendedor").toLongLong(), seed.vendedor);
    EXPECT_EQ(r.value("id_loja").toLongLong(), seed.loja);
    EXPECT_EQ(r.value("data_criacao").toString(), "2025-03-05T10:30:00.000");
    EXPECT_EQ(r.value("ativa").toInt(), 1);
    EXPECT_EQ(r.value("tipo_frequencia").toString(), "diaSemana");
    EXPECT_EQ(r.value("dia_semana").toInt(), 1);
    EXPECT_EQ(r.value("intervalo_dias").toInt(), 4);
    EXPECT_TRUE(r.value("dia_mes").isNull());
    EXPECT_TRUE(r.value("data_inicio").isNull());
    // Weekday 1 is Monday. From Wednesday 5 March the next Monday is 10 March, stored at midnight
    // and without the 10:30 of the clock.
    EXPECT_EQ(r.value("proxima_execucao").toString(), "2025-03-10T00:00:00.000");
    const qint64 id = r.value("id").toLongLong();
    EXPECT_EQ(paradas(id), (QList<QPair<qint64, int>>{{c3, 1}, {a, 2}, {b, 3}}));
    EXPECT_EQ(seed.rows("SELECT data_criacao FROM rotas_clientes").first().value("data_criacao").toString(),
              "2025-03-05T10:30:00.000");
}

TEST_F(RouteFormControllerTest, EditingReordersAndKeepsAnUnlinkedClientInItsSlot) {
    const qint64 a = seed.cliente("A"), b = seed.cliente("B"), fora = seed.cliente("Fora", {}, false),
                 c3 = seed.cliente("C");
    // The stops get the numbers A 1, Fora 2, B 3 and C 4, which is why B is expected at 3 although
    // it is the second name shown.
    const qint64 rota = seed.rota("Rota", {a, fora, b, c3});
    auto c = abrir(rota);
    EXPECT_EQ(nomesExibidos(*c), (QStringList{"A", "B", "C"})) << "the unlinked client is not shown";
    EXPECT_EQ(c->ordemNaRota(b), 3) << "but it still counts in the numbers";

    // Arrows at the ends do nothing; C up twice and B down once give C, A, Fora, B.
    c->moverOrdemCliente(a, true);
    c->moverOrdemCliente(c3, false);
    EXPECT_EQ(c->clientesNaRota(), (QList<qint64>{a, fora, b, c3}));
    // Each call with true moves the client up one slot, counting the hidden one: A, Fora, C, B,
    // then A, C, Fora, B, then C, A, Fora, B.
    c->moverOrdemCliente(c3, true);
    c->moverOrdemCliente(c3, true);
    c->moverOrdemCliente(c3, true);
    EXPECT_EQ(c->clientesNaRota(), (QList<qint64>{c3, a, fora, b}));
    ASSERT_TRUE(c->salvar());
    // The hidden client must be written back too, with its new number 3; a save built from the
    // displayed names alone would drop it from the route.
    EXPECT_EQ(paradas(rota), (QList<QPair<qint64, int>>{{c3, 1}, {a, 2}, {fora, 3}, {b, 4}}));

    // Off and on again: to the end. A client without an id is ignored.
    auto d = abrir(rota);
    d->definirClienteNaRota(cliente(*d, a), false);
    d->definirClienteNaRota(cliente(*d, a), true);
    d->definirClienteNaRota(Cliente{.razaoSocial = "Sem id"}, true);
    EXPECT_EQ(d->clientesNaRota(), (QList<qint64>{c3, fora, b, a}));
}

TEST_F(RouteFormControllerTest, FrequencyValuesAreKeptAcrossTypesAndGiveTheNextRun) {
    // Fills in and saves a new route with a fresh controller, then returns the row with the
    // highest id, which is the one just inserted.
    const auto salvarComo = [&](const std::function<void(RouteFormController &)> &preencher) {
        auto c = abrir();
        c->setNome("R");
        preencher(*c);
        // This has to be EXPECT and not ASSERT, because a fatal assertion returns without a value
        // and the lambda returns a row.
        EXPECT_TRUE(c->salvar());
        return seed.rows("SELECT * FROM rotas ORDER BY id DESC LIMIT 1").first();
    };

    const DbRow mensal = salvarComo([](RouteFormController &c) {
        c.setTipoFrequencia(Tipo::diaSemana);
        c.setDiaSemana(3);
        c.setTipoFrequencia(Tipo::diaMes);
        c.setDiaMesTexto("15");
    });
    EXPECT_EQ(mensal.value("tipo_frequencia").toString(), "diaMes");
    EXPECT_EQ(mensal.value("dia_mes").toInt(), 15);
    EXPECT_EQ(mensal.value("dia_semana").toInt(), 3);
    // The 15th is still ahead on 5 March, so the run falls in the current month. The weekday 3 set
    // earlier is stored but has no effect on the date.
    EXPECT_EQ(mensal.value("proxima_execucao").toString(), "2025-03-15T00:00:00.000");

    const DbRow semInicio = salvarComo([](RouteFormController &c) {
        c.setTipoFrequencia(Tipo::aCadaXDias);
        c.setIntervaloTexto("3");
    });
    EXPECT_EQ(semInicio.value("data_inicio").toString(), "2025-03-05T10:30:00.000") << "the save moment";
    // 5 March plus 3 days is 8 March. The start keeps its time of day, while the next run is cut
    // to midnight.
    EXPECT_EQ(semInicio.value("proxima_execucao").toString(), "2025-03-08T00:00:00.000");

    const DbRow manual = salvarComo([](RouteFormController &c) {
        c.setTipoFrequencia(Tipo::diaMes);
        c.setDiaMesTexto("15");
        c.setTipoFrequencia(Tipo::nenhuma);
    });
    EXPECT_TRUE(manual.value("proxima_execucao").isNull());
    EXPECT_EQ(manual.value("dia_mes").toInt(), 15);

    // A start more than an interval ahead: the preview and the row both give the start.
    auto c = abrir();
    c->setNome("Futura");
    c->setTipoFrequencia(Tipo::aCadaXDias);
    EXPECT_EQ(c->previaProximaExecucao(), std::nullopt) << "no interval yet";
    c->setIntervaloTexto("7");
    // 5 March plus 7 days gives 12 March.
    EXPECT_EQ(c->previaProximaExecucao()->date(), QDate(2025, 3, 12)) << "from today without a start";
    c->setDataInicio(QDate(2025, 3, 22));
    // The start is 17 days away, more than the interval of 7, and is itself the first run; nothing
    // is added to it.
    EXPECT_EQ(c->previaProximaExecucao()->date(), QDate(2025, 3, 22));
    ASSERT_TRUE(c->salvar());
    const DbRow futura = seed.rows("SELECT * FROM rotas WHERE nome = 'Futura'").first();
    EXPECT_EQ(futura.value("data_inicio").toString(), "2025-03-22T00:00:00.000");
    EXPECT_EQ(futura.value("proxima_execucao").toString(), "2025-03-22T00:00:00.000");
}

TEST_F(RouteFormControllerTest, SearchMatchesNamesOrDocumentDigits) {
    seed.cliente("Bar 12.345 Ltda");
    seed.cliente("Doc CNPJ", {{"cnpj", "00.123.456/0001-00"}});
    seed.cliente("Doc CPF", {{"cpf", "912.345.678-00"}});
    seed.cliente("Outro", {{"nome_fantasia", "Mercadinho ÁGUA"}, {"cnpj", "99.999.999/0001-99"}});
    auto c = abrir();
    const struct {
        // The digits 12345 occur in 00123456000100 and in 91234567800, so punctuation in a
        // document does not hinder a match, while the first client matches by name. Blank text
        // filters nothing. Case is ignored even for "Á", but accents count, so "agua" finds
        // nothing. Text without digits must not match through the documents, since an empty digit
        // string is contained in every one of them.
        QString busca;
        QStringList esperados;
    } cases[] = {
        {"12.345", {"Bar 12.345 Ltda", "Doc CNPJ", "Doc CPF"}},
        {"   ", {"Bar 12.345 Ltda", "Doc CNPJ", "Doc CPF", "Outro"}},
        {"mercadinho água", {"Outro"}},
        {"agua", {}},
        {"xyz", {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.busca.toStdString());
        c->setBusca(k.busca);
        EXPECT_EQ(nomesExibidos(*c), k.esperados);
    }
    EXPECT_EQ(RouteFormController::somenteDigitos(" 1a2-3 "), "123");
    // Index 3 is "Outro" and index 2 is "Doc CPF", because clientes() is sorted by name and is not
    // narrowed by the last search.
    EXPECT_EQ(RouteFormController::subtitleCliente(c->clientes().at(3)),
              (QStringList{"Mercadinho ÁGUA", "99.999.999/0001-99"}));
    EXPECT_TRUE(RouteFormController::subtitleCliente(c->clientes().at(2)).isEmpty())
        << "the CPF is not shown";
}

TEST_F(RouteFormControllerTest, SaveWithoutStoreFailsAndOffersNoClient) {
    seed.cliente("A");
    seed.semSelecao();
    auto c = abrir();
    EXPECT_TRUE(c->clientes().isEmpty());
    // With a valid name the save gets past that check, so the failure reported is the missing
    // selection.
    c->setNome("R");
    QSignalSpy mensagens(c.get(), &RouteFormController::mensagem);
    EXPECT_FALSE(c->salvar());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens.at(0).at(0).toString(),
              "Erro ao salvar rota: Exception: Selecione um vendedor e uma loja");
    EXPECT_FALSE(mensagens.at(0).at(1).toBool());
    // The saving flag must be down again after a failure as well, not just after a success.
    EXPECT_FALSE(c->salvando());
    EXPECT_EQ(seed.count("rotas"), 0);
}

TEST_F(RouteFormControllerTest, FailedStopLeavesTheStoredRouteAsItWas) {
    const qint64 a = seed.cliente("A"), b = seed.cliente("B"), c3 = seed.cliente("C");
    const qint64 rota = seed.rota("Antiga", {a, b});
    const QString antes = seed.dump();
    // The trigger refuses only a stop numbered 3. The stored route has two stops, so the failure
    // comes with the newly added client, and anything the save wrote before that point has to be
    // rolled back.
    seed.db->executeScript("CREATE TRIGGER falha_parada BEFORE INSERT ON rotas_clientes WHEN NEW.ordem = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'parada recusada'); END;");
    auto c = abrir(rota);
    c->setNome("Nova");
    c->definirClienteNaRota(cliente(*c, c3), true);
    QSignalSpy mensagens(c.get(), &RouteFormController::mensagem);
    QSignalSpy salvo(c.get(), &RouteFormController::salvo);
    EXPECT_FALSE(c->salvar());
    EXPECT_EQ(salvo.size(), 0) << "the form stays open";
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.at(0).at(0).toString().startsWith("Erro ao salvar rota: "));
    EXPECT_TRUE(mensagens.at(0).at(0).toString().contains("parada recusada"));
    EXPECT_EQ(seed.dump(), antes) << "route row and old stops untouched";
    // The rollback concerns the database only: the controller still holds the three clients, so
    // the user can try again without entering them anew.
    EXPECT_EQ(c->clientesNaRota(), (QList<qint64>{a, b, c3})) << "what was entered stays";
}

} // namespace
