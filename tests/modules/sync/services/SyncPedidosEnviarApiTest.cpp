/*
 * Uploads single orders through Api::enviarPedidoPronto to a fake ERP server and checks three
 * results: the requests that went out, the order row left in the database, and the history rows.
 * The fixture seeds the database, signs the client in and stores each order with one item;
 * enviar() then sends the stored row together with a body built by payload(). Replies scripted on
 * a route are used up first, and after that the fake server answers from the records it holds.
 * Record ids are expected as literal numbers, so the order of puts and creates within a test
 * matters. log() empties what it reads, so each check covers just the requests since the call
 * before.
 */
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "modules/sync/services/SyncPedidosUtils.h"

#include "database/DatabaseHelper.h"
#include "shared/errors/RateLimitException.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/order/OrderSeed.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Api = SyncPedidosEnviarApi;

constexpr qint64 kPessoa = OrderSeed::kPessoaVendedor;

// Shortens a logged request to the form the expected lists use: a GET whose path ends in
// /api/v1/app/pedidos, with the query limit=1, becomes "GET pedidos?limit=1". The "?" is added
// only when there is a query.
QString line(const LoggedRequest &r) {
    return r.method + QLatin1Char(' ') + r.path.section(QStringLiteral("/api/v1/app/"), 1) +
           (r.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + r.rawQuery);
}

class SyncPedidosEnviarApiTest : public testing::Test {
protected:
    SyncPedidosEnviarApiTest() {
        seed.prepararPedidos();
        // The product the bodies' items name, as the ERP knows it.
        db.database()->update(QStringLiteral("UPDATE produtos SET id_produto_hadrel = 900 WHERE id = ?"),
                              {seed.produtoUnidade});
        rig.signIn();
    }

    OrderSeed seed;
    ErpClientRig rig;
    // Has to stay below rig: members are built in the order they are declared, and this one is
    // given rig.erp.
    FakeErpPedidos server{rig.erp};
    DatabaseHelper &db = DatabaseHelper::instance();

    // Stores an order with one item of two units at half the total each (100 gives 2 x 50), then
    // reads it back so that the caller holds the row as saved, id included. Without an erpId the
    // order is one the ERP has not numbered yet.
    Pedido pedido(const QString &codigo, double total = 100.0, std::optional<qint64> erpId = std::nullopt) {
        Pedido p;
        p.codigo = codigo;
        p.idVendedor = seed.vendedor;
        p.idLoja = seed.loja;
        p.idCliente = seed.cliente1;
        p.dataPedido = rig.clock.now();
        p.dataCriacao = rig.clock.now();
        p.valorTotal = total;
        p.subtotal = total;
        p.status = QStringLiteral("finalizado");
        p.idPedVendaHadrel = erpId;
        const qint64 id = db.insertPedido(p);
        db.insertPedidoItem({.idPedido = id,
                             .idProduto = seed.produtoUnidade,
                             .quantidade = 2,
                             .precoUnitario = total / 2,
                             .valorTotal = total});
        return *db.getPedido(id);
    }
    // What the server needs of a body to keep a whole copy: the order's code, seller and total, and
    // its item.
    static QJsonObject payload(const Pedido &p) {
        // The seller goes as kPessoa, the id also handed to enviarPedidoPronto, and not as the
        // order's idVendedor, which holds the seeded seller's local id. The code is dereferenced,
        // so the order must have one.
        return {{"idPedidoApp", *p.codigo},
                {"idVendedor", kPessoa},
                {"valorTotal", p.valorTotal},
                {"itens", QJsonArray{item(p.valorTotal)}}};
    }
    // Product 900 is the id the constructor gives the seeded product. Discounts and additions are
    // zero, so two units at total / 2 add up to exactly the order's total.
    static QJsonObject item(double total) {
        return {{"idProduto", 900},           {"quantidade", 2},
                {"precoUnitario", total / 2}, {"precoNegociado", total / 2},
                {"descontoPercentual", 0},    {"descontoValor", 0},
                {"acrescimoPercentual", 0},   {"acrescimoValor", 0},
                {"valorTotal", total}};
    }
    // Reads the row again before sending, so a change saved with updatePedido counts even when the
    // caller passes an older Pedido. The counter starts at 0 on each call: 1 means the upload was
    // counted as sent, 0 that it was not. A result of 1 does not mean the order is synchronised;
    // it may still be "enviado" or even "finalizado".
    int enviar(const Pedido &p) {
        int enviados = 0;
        Api::enviarPedidoPronto(db, rig.api, *db.getPedido(*p.id), *p.codigo, payload(p), kPessoa, enviados,
                                rig.clock);
        return enviados;
    }
    Pedido reread(const Pedido &p) { return *db.getPedido(*p.id); }
    // Reading clears the server's request log, so a bare log() call is used to drop earlier
    // requests before a check. Requests outside the app's base path are left out of the list, but
    // they are cleared too.
    QStringList log() {
        QStringList lines;
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.path.startsWith(FakeErpServer::appBase()))
                lines << line(r);
        rig.erp.http().clearLog();
        return lines;
    }
    int historico(const Pedido &p) { return db.getHistoricoPedido(*p.id).size(); }
    // The two queries of a look-up that finds nothing under the first key. When the first key
    // finds the order the second is not sent, which the tests write as mid(0, 1).
    QStringList lookups(const QString &code) {
        return {"GET pedidos?idPedidoApp=" + code + "&limit=1",
                "GET pedidos?id_pedido_app=" + code + "&limit=1"};
    }
};

TEST(SyncPedidosRecordReaders, ConvertTolerantly) {
    EXPECT_EQ(Api::_parseIntApi(QJsonValue("12")), 12);
    // Fractions are cut towards zero, not rounded, on both sides of it: 12.9 gives 12 and -12.9
    // gives -12. Text that is no number gives nullopt, so it cannot be mistaken for a real 0.
    EXPECT_EQ(Api::_parseIntApi(QJsonValue(12.9)), 12);
    EXPECT_EQ(Api::_parseIntApi(QJsonValue(-12.9)), -12);
    EXPECT_EQ(Api::_parseIntApi(QJsonValue("x")), std::nullopt);
    EXPECT_EQ(Api::_parseDoubleApi(QJsonValue("12,5")), 12.5);
    EXPECT_EQ(Api::_parseDoubleApi(QJsonValue("doze")), std::nullopt);
    EXPECT_EQ(Api::_apiSyncStatus({{"sync_status", " SYNCED "}}), "synced");
    EXPECT_TRUE(Api::_apiPedidoTerminal({{"status", "Cancelado"}}));
    EXPECT_FALSE(Api::_apiPedidoTerminal({{"status", "enviado"}}));
    // A null under the first key is passed over and the second key's 7 is used. The empty text in
    // the next check is different: it ends the search, although a later key has a value.
    EXPECT_EQ(Api::_apiValorTotal({{"valorTotal", QJsonValue::Null}, {"valor_total", 7}}), 7.0);
    EXPECT_EQ(Api::_apiSyncError({{"syncError", "  "}, {"erro_envio", "x"}}), std::nullopt)
        << "an empty first value is taken, and reads as absent";
}

TEST_F(SyncPedidosEnviarApiTest, LookUpTriesTheSecondKeyForAnotherCodeAndFindsNothingElse) {
    server.put({{"idPedidoApp", "OUTRO"}});
    // The first reply wraps its list in "pedidos" and holds another order's code, so it must not
    // be taken as a match. The second is a bare array whose "abc1" has to match " ABC1 ", which
    // shows that spaces and case do not count.
    rig.erp.appRoute("GET", "pedidos")
        .then(FakeErpServer::okReply(
            QJsonObject{{"pedidos", QJsonArray{QJsonObject{{"idPedidoApp", "OUTRO"}}}}}))
        .then(FakeErpServer::okReply(QJsonArray{QJsonObject{{"id_pedido_app", "abc1"}, {"id", 3}}}));
    const auto found = Api::_buscarPedidoApiPorCodigo(rig.api, " ABC1 ");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("id").toInt(), 3);
    EXPECT_EQ(log(), lookups("ABC1"));

    // Both scripted replies are used up by now, so the server answers from its own records, which
    // hold only OUTRO. The blank code after this one must send no request at all, since it names
    // no order.
    EXPECT_EQ(Api::_buscarPedidoApiPorCodigo(rig.api, "NADA"), std::nullopt);
    EXPECT_EQ(log(), lookups("NADA"));
    EXPECT_EQ(Api::_buscarPedidoApiPorCodigo(rig.api, "  "), std::nullopt);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(SyncPedidosEnviarApiTest, NewOrderIsLookedUpCreatedAndReadBack) {
    // Its last upload failed.
    Pedido p = pedido("A1");
    p.status = QStringLiteral("erro_sync");
    p.erroEnvio = QStringLiteral("Exception: Erro ao criar pedido na API: Sem estoque");
    db.updatePedido(p);
    EXPECT_EQ(enviar(p), 1);
    // Has to be read before log(), which empties the server's request log.
    ASSERT_FALSE(rig.erp.appRequests("pedidos").isEmpty());
    EXPECT_EQ(rig.erp.appRequests("pedidos").last().jsonBody(), payload(p));
    EXPECT_EQ(log(), lookups("A1") + QStringList({"POST pedidos", "GET pedidos/1"}));
    const Pedido r = reread(p);
    EXPECT_EQ(r.status, "sincronizado");
    EXPECT_TRUE(r.sincronizado);
    // The server confirms a create at once unless setAutoConfirm(false) is called, so the
    // read-back already carries the ERP's number and code, and the order goes straight to
    // "sincronizado".
    EXPECT_EQ(r.idPedVendaHadrel, 1);
    EXPECT_EQ(r.codPedVendaHadrel, "PV1");
    // This time comes from the client's clock, while servidorUpdatedAt below is the change time
    // the server gave its copy.
    EXPECT_EQ(r.ultimaSincronizacao, rig.clock.now());
    EXPECT_EQ(r.servidorUpdatedAt, QDateTime::fromString("2024-03-05T13:00:00.000Z", Qt::ISODateWithMs))
        << "the copy taken, with its change time";
    EXPECT_FALSE(r.erroEnvio) << "the earlier failure is over";

    // A copy the server already holds, confirmed: merged, no second create.
    const Pedido outro = pedido("A2", 50);
    // The copy's total is one cent above the order's (50.01 against 50), and it is still taken as
    // the same order.
    server.put({{"idPedidoApp", "A2"},
                {"idVendedor", kPessoa},
                {"idPedVendaHadrel", 90},
                {"codPedVendaHadrel", "PV90"},
                {"syncStatus", "synced"},
                {"valorTotal", 50.01},
                {"itens", QJsonArray{item(50.01)}}});
    EXPECT_EQ(enviar(outro), 1);
    EXPECT_EQ(log(), lookups("A2").mid(0, 1) + QStringList{"GET pedidos/2"}) << "the copy read whole";
    EXPECT_EQ(reread(outro).status, "sincronizado");
    EXPECT_EQ(reread(outro).idPedVendaHadrel, 90);
    // One record from the A1 create and one put by hand for A2: a third would mean A2 had been
    // created again.
    EXPECT_EQ(server.count(), 2);
}

// An order with an ERP id reads its state from the copy the server holds, and is written again
// only to carry a change the seller saved (its update is read back); a copy that is gone is looked
// up again and the order created once.
TEST_F(SyncPedidosEnviarApiTest, OrderWithErpIdIsReadFromItsCopyUpdatedOnlyWithAChangeOrRecreated) {
    // From here on, copies that are created or updated stay unconfirmed, which is why the later
    // orders end as "enviado" and not "sincronizado".
    server.setAutoConfirm(false);
    // put returns the server's own record id, which is not the ERP id 40. The copy found by code
    // is read under the record id.
    const qint64 copia = server.put({{"idPedidoApp", "B1"},
                                     {"idPedVendaHadrel", 40},
                                     {"codPedVendaHadrel", "PV40"},
                                     {"syncStatus", "synced"},
                                     {"valorTotal", 100.0},
                                     {"itens", QJsonArray{item(100)}}});
    const Pedido b1 = pedido("B1", 100, 40);
    EXPECT_EQ(enviar(b1), 1);
    EXPECT_EQ(log(), lookups("B1").mid(0, 1) + QStringList{QStringLiteral("GET pedidos/%1").arg(copia)})
        << "nothing written: the ERP's copy is read whole and taken";
    EXPECT_EQ(reread(b1).status, "sincronizado");

    // A change saved since: the copy lacks it, so it goes as an update, read back.
    Pedido alterado = reread(b1);
    // Leaves the row as a saved edit does: not synchronised, back to "finalizado" and marked as
    // changed. payload() does not carry observacoes, so the checks here are on the requests and
    // the status; that an edited text arrives is checked in EditSavedDuringTheRequestSurvives.
    alterado.sincronizado = false;
    alterado.status = QStringLiteral("finalizado");
    alterado.alteradoAposEnvio = true;
    alterado.observacoes = QStringLiteral("Entregar no depósito");
    db.updatePedido(alterado);
    EXPECT_EQ(enviar(alterado), 1);
    // The look-up lists the copy's header: the copy is read whole to be compared.
    const QStringList esperado =
        lookups("B1").mid(0, 1) + QStringList{QStringLiteral("GET pedidos/%1").arg(copia),
                                              QStringLiteral("PUT pedidos/%1").arg(copia),
                                              QStringLiteral("GET pedidos/%1").arg(copia)};
    EXPECT_EQ(log(), esperado);
    EXPECT_EQ(reread(b1).status, "enviado") << "the ERP queued the updated copy again";
    EXPECT_FALSE(reread(b1).alteradoAposEnvio);

    // Gone from the server (404 on the read): looked up again, created once.
    const Pedido b2 = pedido("B2", 10, 77);
    EXPECT_EQ(enviar(b2), 1);
    // With nothing found by code, the id the order kept (77) is read directly. Its 404 does not
    // lead straight to a create: the code is looked up once more first, so a copy that is there
    // after all would not be doubled. The new record is 2 because B1 holds 1.
    const QStringList recriado = lookups("B2") + QStringList{"GET pedidos/77"} + lookups("B2") +
                                 QStringList{"POST pedidos", "GET pedidos/2"};
    EXPECT_EQ(log(), recriado);
    EXPECT_EQ(reread(b2).status, "enviado"); // not confirmed yet
    EXPECT_EQ(server.recordsWithCode("B2").size(), 1);

    // A changed order updated, but the read-back does not confirm it: the copy is still pending, or
    // the read fails.
    const struct {
        const char *codigo;
        qint64 erpId;
        bool leituraFalha;
    } naoConfirmados[] = {{"B3", 41, false}, {"B4", 42, true}};
    for (const auto &[codigo, erpId, leituraFalha] : naoConfirmados) {
        SCOPED_TRACE(codigo);
        server.put({{"idPedidoApp", codigo},
                    {"syncStatus", "pending"},
                    {"valorTotal", 100.0},
                    {"itens", QJsonArray{}}});
        Pedido enviado = pedido(codigo, 100, erpId);
        enviado.alteradoAposEnvio = true;
        db.updatePedido(enviado);
        // The read after the update fails.
        if (leituraFalha)
            server.onUpdate([this](const LoggedRequest &) {
                // Scripted from inside the update hook, because a reply set earlier would be spent
                // on the read that comes before the PUT.
                rig.erp.appRouteMatching("GET", R"(pedidos/\d+)").then(ScriptedReply::json(500, "{}"));
            });
        EXPECT_EQ(enviar(enviado), 1);
        server.onUpdate({});
        // The PUT was accepted, so the upload counts as sent, but without a confirmed copy the
        // order must not be called synchronised. A failed read-back is no upload error either,
        // hence no history row.
        EXPECT_EQ(reread(enviado).status, "enviado");
        EXPECT_FALSE(reread(enviado).sincronizado);
        EXPECT_EQ(historico(enviado), 0);
    }
}

TEST_F(SyncPedidosEnviarApiTest, CreateAnswersWithoutDataOrFailingReadBack) {
    const Pedido semData = pedido("C1");
    Pedido comErro = semData;
    comErro.erroEnvio = QStringLiteral("anterior");
    db.updatePedido(comErro);
    // The create is accepted but tells nothing of the copy, so there is no ERP id or state to
    // store. The upload is counted, while the order keeps its status and its earlier error text.
    rig.erp.appRoute("POST", "pedidos").then(ScriptedReply::json(201, QJsonObject{{"success", true}}));
    EXPECT_EQ(enviar(semData), 1);
    EXPECT_EQ(reread(semData).status, "finalizado");
    EXPECT_FALSE(reread(semData).sincronizado);
    EXPECT_EQ(reread(semData).erroEnvio, "anterior");

    const Pedido semLeitura = pedido("C2");
    // The pattern needs a number after "pedidos/", so the look-ups by query do not use this reply
    // up and it waits for the read after the create.
    rig.erp.appRouteMatching("GET", R"(pedidos/\d+)").then(ScriptedReply::json(500, "{}"));
    EXPECT_EQ(enviar(semLeitura), 1);
    EXPECT_EQ(reread(semLeitura).status, "enviado");
    // The read-back failed, so this id can only come from the create's own answer. It is 1 because
    // C1's scripted reply stored no record on the server.
    EXPECT_EQ(reread(semLeitura).idPedVendaHadrel, 1);
    EXPECT_EQ(historico(semLeitura), 0);
}

// What the server answers of its copy says what the order's reason is, whatever its words: a copy
// held for the ERP whose note repeats the refusal the order kept is waiting for the ERP, no longer
// a refusal; an answer that tells nothing of the copy leaves the order's own reason and kind.
TEST_F(SyncPedidosEnviarApiTest, TheReasonsKindComesFromWhatTheServerAnswersNotFromItsWords) {
    const struct {
        const char *codigo;
        QJsonObject resposta;
        std::optional<TipoMotivo> tipo;
    } casos[] = {
        {"K1",
         {{"success", true},
          {"data", QJsonObject{{"id", 9001}, {"syncStatus", "pending"}, {"syncError", "Em conferência"}}}},
         TipoMotivo::aguardaErp},
        {"K2", {{"success", true}}, TipoMotivo::recusa},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.codigo);
        Pedido p = pedido(caso.codigo);
        p.status = QStringLiteral("erro_sync");
        p.comMotivo(QStringLiteral("Em conferência"), TipoMotivo::recusa);
        db.updatePedido(p);
        rig.erp.appRoute("POST", "pedidos").then(ScriptedReply::json(201, caso.resposta));
        EXPECT_EQ(enviar(p), 1);
        // The text is the same in both cases, so only the kind can tell waiting for the ERP from a
        // refusal.
        EXPECT_EQ(reread(p).erroEnvio, QStringLiteral("Em conferência"));
        EXPECT_EQ(reread(p).erroTipo, caso.tipo);
    }
}

TEST_F(SyncPedidosEnviarApiTest, RecordedErrorIsCutAndLogged) {
    const Pedido p = pedido("D1");
    const QString longo = QString(700, QLatin1Char('x'));
    rig.erp.appRoute("POST", "pedidos").then(FakeErpServer::failureReply(400, "BAD", longo));
    EXPECT_EQ(enviar(p), 0);
    const Pedido r = reread(p);
    EXPECT_EQ(r.status, "erro_sync");
    EXPECT_FALSE(r.sincronizado);
    // The first 500 characters plus three dots. The server's message is 700 long, so the cut falls
    // among its x's even if some words are put before them.
    EXPECT_EQ(r.erroEnvio->size(), 503);
    EXPECT_TRUE(r.erroEnvio->endsWith("xxx..."));
    const QList<PedidoHistorico> h = db.getHistoricoPedido(*p.id);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].tipoAlteracao, "erro_sincronizacao");
    EXPECT_EQ(h[0].valorAnterior, "finalizado");
    // The history holds the shortened text, the same as the order row, and not the full message.
    // The old value is the bare status, the new one a JSON text.
    EXPECT_EQ(h[0].valorNovo,
              QStringLiteral(R"({"status":"erro_sync","erro":"%1","stack_trace":""})").arg(*r.erroEnvio));
    EXPECT_EQ(h[0].descricao, "Erro na sincronização: " + *r.erroEnvio);
    EXPECT_EQ(h[0].origem, "app");

    // A failing order write takes its history row with it.
    const Pedido q = pedido("D2");
    // The trigger makes the database refuse just those order updates that set "erro_sync", so the
    // write of the order fails while other statements still work.
    db.database()->executeScript(
        "CREATE TRIGGER no_erro BEFORE UPDATE ON pedidos WHEN NEW.status = 'erro_sync' "
        "BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    // Has to return normally although its write fails: an exception here would end the test before
    // the trigger is dropped.
    SyncPedidosUtils::registrarErroSincronizacao(db, q, "falha", {}, rig.clock);
    db.database()->executeScript("DROP TRIGGER no_erro");
    EXPECT_EQ(reread(q).status, "finalizado");
    EXPECT_EQ(historico(q), 0);
}

TEST_F(SyncPedidosEnviarApiTest, CreateCommittedButUnansweredNeverMakesASecondCopy) {
    using Fault = FakeErpPedidos::Fault;
    // The StallAfterCommit case relies on the client giving up by itself: its wait must end in
    // less than half of kStall.
    rig.limitRequests();
    // In each of these faults the server stores the order and the client gets no usable answer.
    // The order is recorded as failed while a copy exists, so a blind second create would make a
    // duplicate.
    for (const Fault fault : {Fault::DropAfterCommit, Fault::StallAfterCommit, Fault::ErrorAfterCommit}) {
        const QString code = QStringLiteral("F%1").arg(static_cast<int>(fault));
        SCOPED_TRACE(code.toStdString());
        server.setAutoConfirm(false);
        server.faultNext("POST", fault);
        const Pedido p = pedido(code);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(enviar(p), 0);
        EXPECT_EQ(reread(p).status, "erro_sync");
        if (fault == Fault::StallAfterCommit) {
            // The client's limit ends the wait, not the server's late answer.
            EXPECT_LT(elapsed.elapsed(), ScriptedReply::kStall.count() / 2);
            EXPECT_TRUE(reread(p).erroEnvio->contains("tempo de espera esgotado"))
                << reread(p).erroEnvio->toStdString();
        }

        // Found unconfirmed: the copy the server holds is updated with the order (never created
        // again), and the order waits for the ERP; no error of its own.
        log();
        EXPECT_EQ(enviar(p), 1);
        EXPECT_FALSE(log().contains("POST pedidos"));
        EXPECT_EQ(reread(p).status, "enviado");
        EXPECT_EQ(reread(p).tipoMotivo(), TipoMotivo::aguardaErp);
        EXPECT_TRUE(reread(p).erroEnvio->startsWith("Pedido recebido pelo servidor"))
            << reread(p).erroEnvio->toStdString();

        // The ERP confirms between two calls. The third call only has to find the confirmed copy
        // to finish the order, and three calls in all leave a single record.
        server.confirm(server.recordsWithCode(code).first().value("id").toInteger());
        EXPECT_EQ(enviar(p), 1);
        EXPECT_EQ(reread(p).status, "sincronizado");
        EXPECT_TRUE(reread(p).sincronizado);
        EXPECT_EQ(server.recordsWithCode(code).size(), 1);
    }

    // Auto-confirmed before the connection dropped: the next call merges without a create.
    server.setAutoConfirm(true);
    server.faultNext("POST", Fault::DropAfterCommit);
    const Pedido p = pedido("G1");
    EXPECT_EQ(enviar(p), 0);
    log();
    EXPECT_EQ(enviar(p), 1);
    EXPECT_FALSE(log().contains("POST pedidos"));
    EXPECT_EQ(reread(p).status, "sincronizado");
}

TEST_F(SyncPedidosEnviarApiTest, UnansweredLookUpSendsNothing) {
    struct Case {
        const char *name;
        QList<ScriptedReply> replies;
        QString erro;
    };
    // The rate-limit case needs three replies because the client tries a 429 three times before
    // giving up. The others need one: if the 500 were tried again, the server would answer with
    // the copy it holds and the upload would succeed.
    const QList<Case> cases = {
        {"500", {FakeErpServer::failureReply(500, "X", "Falha interna")}, "Falha interna"},
        {"429",
         {ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}")},
         "Muitas requisições"},
        {"non-JSON", {ScriptedReply::bytes(200, "<html>", "text/html")}, "Erro ao processar resposta da API"},
        {"success false",
         {ScriptedReply::json(200, QJsonObject{{"success", false}})},
         "Erro ao buscar pedido"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Pedido p = pedido(QStringLiteral("L%1").arg(++n));
        // The server holds a confirmed copy already (an earlier create whose answer was lost).
        server.put({{"idPedidoApp", *p.codigo},
                    {"idVendedor", kPessoa},
                    {"idPedVendaHadrel", 500 + n},
                    {"codPedVendaHadrel", QStringLiteral("PV%1").arg(500 + n)},
                    {"syncStatus", "synced"},
                    {"valorTotal", p.valorTotal},
                    {"itens", QJsonArray{item(p.valorTotal)}}});
        // Scripted for the list route the look-up uses. The first upload must use up all the
        // replies, so that the second one reaches the server's own records.
        rig.erp.appRoute("GET", "pedidos").thenEach(c.replies);
        log();
        EXPECT_EQ(enviar(p), 0);
        EXPECT_EQ(reread(p).status, "erro_sync");
        EXPECT_TRUE(reread(p).erroEnvio->contains(c.erro)) << reread(p).erroEnvio->toStdString();
        // A look-up that failed is not the same as one that found nothing. Creating here would add
        // a second copy beside the one already held.
        EXPECT_FALSE(log().contains("POST pedidos"));
        // Answered now: the copy is found and taken, nothing created.
        EXPECT_EQ(enviar(p), 1);
        EXPECT_FALSE(log().contains("POST pedidos"));
        EXPECT_EQ(reread(p).status, "sincronizado");
        EXPECT_EQ(reread(p).idPedVendaHadrel, 500 + n);
        EXPECT_EQ(server.recordsWithCode(*p.codigo).size(), 1);
    }
}

TEST_F(SyncPedidosEnviarApiTest, RateLimitOnOneCreateLeavesTheOthersGoing) {
    QList<Pedido> orders;
    for (int i = 1; i <= 5; ++i)
        orders << pedido(QStringLiteral("R%1").arg(i));
    int enviados = 0;
    for (int i = 0; i < 5; ++i) {
        // Queued just before the third order is sent, so the first two creates are answered
        // normally and all three 429 replies go to R3.
        if (i == 2)
            rig.erp.appRoute("POST", "pedidos")
                .thenEach({ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}"),
                           ScriptedReply::json(429, "{}")});
        const Pedido &p = orders[i];
        // Called directly and not through enviar(), so that one counter runs through the five
        // orders, as in a batch: four sent and one failed give 4.
        Api::enviarPedidoPronto(db, rig.api, p, *p.codigo, payload(p), kPessoa, enviados, rig.clock);
    }
    EXPECT_EQ(enviados, 4);
    // Three tries have two waits between them, 2 s and then 4 s. There is no wait after the last
    // try, and the orders that follow add none.
    EXPECT_EQ(rig.sleeper.waitsMs(), (QList<qint64>{2000, 4000}));
    EXPECT_EQ(reread(orders[2]).status, "erro_sync");
    EXPECT_EQ(reread(orders[2]).erroEnvio, RateLimitException::standardMessage());
    EXPECT_EQ(reread(orders[3]).status, "sincronizado");
    EXPECT_EQ(reread(orders[4]).status, "sincronizado");

    // Refusals of the create body or content: recorded, the next order still goes.
    const Pedido a = pedido("S1"), b = pedido("S2"), c = pedido("S3"), d = pedido("S4");
    // The replies are used in the order the loop below sends: S1 gets the plain text, S2 the
    // refusal with a message, S3 the refusal without one and S4 the 413. Changing either order
    // breaks the checks on the error texts.
    rig.erp.appRoute("POST", "pedidos")
        .thenEach({ScriptedReply::bytes(200, "ok", "text/plain"),
                   ScriptedReply::json(200, QJsonObject{{"success", false},
                                                        {"error", QJsonObject{{"message", "Sem estoque"}}}}),
                   ScriptedReply::json(200, QJsonObject{{"success", false}}),
                   FakeErpServer::failureReply(413, "PAYLOAD_TOO_LARGE", "Grande demais")});
    enviados = 0;
    for (const Pedido &p : {a, b, c, d})
        Api::enviarPedidoPronto(db, rig.api, p, *p.codigo, payload(p), kPessoa, enviados, rig.clock);
    EXPECT_EQ(enviados, 0);
    EXPECT_TRUE(reread(a).erroEnvio->startsWith("Exception: Erro ao processar resposta da API"));
    EXPECT_EQ(reread(b).erroEnvio, "Exception: Erro ao criar pedido na API: Sem estoque");
    // A refusal that gives no message still has to leave a readable reason on the order.
    EXPECT_EQ(reread(c).erroEnvio, "Exception: Erro ao criar pedido na API: Erro desconhecido");
    EXPECT_EQ(reread(d).status, "erro_sync");
    const Pedido e = pedido("S5");
    EXPECT_EQ(enviar(e), 1);
}

TEST_F(SyncPedidosEnviarApiTest, EditSavedDuringTheRequestSurvives) {
    // Saved while the create is held: the header and an item, or an item alone.
    const Pedido p = pedido("E1");
    const struct {
        Pedido editado;
        std::optional<QString> observacoes;
    } edicoes[] = {{p, QStringLiteral("entregar cedo")}, {pedido("E2"), std::nullopt}};
    for (const auto &[editado, observacoes] : edicoes) {
        SCOPED_TRACE(editado.codigo->toStdString());
        // Runs while the server handles the create, so after the client read the order and before
        // it has the answer. The answer therefore belongs to an older state of the row than the
        // one now saved.
        server.onCreate([this, id = *editado.id, texto = observacoes](const LoggedRequest &) {
            if (texto) {
                Pedido atual = *db.getPedido(id);
                atual.observacoes = texto;
                db.updatePedido(atual);
            }
            // Saved as the order form saves a change: marked.
            db.database()->update("UPDATE pedidos_itens SET quantidade = 5 WHERE id_pedido = ?", {id});
            db.database()->update("UPDATE pedidos SET alterado_apos_envio = 1 WHERE id = ?", {id});
        });
        EXPECT_EQ(enviar(editado), 1);
        server.onCreate({});
        const Pedido r = reread(editado);
        EXPECT_EQ(r.observacoes, observacoes);
        // The order stays unsent so that the edit goes with a later call. The copy's id and code
        // are stored all the same, since the create did succeed.
        EXPECT_EQ(r.status, "finalizado");
        EXPECT_FALSE(r.sincronizado);
        const qint64 copia = server.recordsWithCode(*editado.codigo).first().value("id").toInteger();
        EXPECT_EQ(r.idPedVendaHadrel, copia);
        EXPECT_EQ(r.codPedVendaHadrel, QStringLiteral("PV%1").arg(copia));
        EXPECT_EQ(historico(editado), 0);
        EXPECT_EQ(db.getPedidoItensByPedido(*editado.id).first().quantidade, 5);
    }
    Pedido r = reread(p);

    // The next call updates the copy with the edit; an edit saved while that update is held
    // survives it too, and goes with the call after.
    log();
    server.onUpdate([this, id = *p.id](const LoggedRequest &) {
        Pedido atual = *db.getPedido(id);
        atual.observacoes = QStringLiteral("entregar às 8h");
        // The mark was already set when this call began, so a successful update must not simply
        // clear it: the text saved meanwhile would then never be sent.
        atual.alteradoAposEnvio = true;
        db.updatePedido(atual);
    });
    EXPECT_EQ(enviar(r), 1);
    server.onUpdate({});
    QStringList requests = log();
    EXPECT_FALSE(requests.contains("POST pedidos"));
    // Record 1 is E1's copy, the first order created in this test.
    EXPECT_TRUE(requests.contains("PUT pedidos/1"));
    r = reread(p);
    EXPECT_EQ(r.observacoes, "entregar às 8h");
    EXPECT_EQ(r.status, "finalizado");
    EXPECT_FALSE(r.sincronizado);
    EXPECT_EQ(historico(p), 0);

    // Built by hand because payload() leaves observacoes out, and the check on record 1 below
    // needs the text in the body.
    const QJsonObject comEdicao{{"idPedidoApp", "E1"}, {"observacoes", *r.observacoes}};
    int enviados = 0;
    Api::enviarPedidoPronto(db, rig.api, r, "E1", comEdicao, kPessoa, enviados, rig.clock);
    EXPECT_EQ(enviados, 1);
    requests = log();
    EXPECT_FALSE(requests.contains("POST pedidos"));
    EXPECT_EQ(server.record(1)->value("observacoes"), "entregar às 8h");
    EXPECT_EQ(reread(p).status, "sincronizado");
    EXPECT_EQ(server.recordsWithCode("E1").size(), 1);

    // Cancelled while its update is held and then answered 500: no error is written over the
    // cancellation, which stays pending for the cancellation pass.
    Pedido pendente = reread(p);
    pendente.sincronizado = false;
    pendente.status = QStringLiteral("finalizado");
    pendente.alteradoAposEnvio = true;
    pendente.observacoes = QStringLiteral("entregar às 9h");
    db.updatePedido(pendente);
    server.faultNext("PUT", FakeErpPedidos::Fault::ErrorAfterCommit);
    server.onUpdate([this, id = *p.id](const LoggedRequest &) {
        Pedido atual = *db.getPedido(id);
        // Only the status changes here. sincronizado is still false from the save above, so the
        // cancellation itself remains to be sent.
        atual.status = QStringLiteral("cancelado");
        db.updatePedido(atual);
    });
    EXPECT_EQ(enviar(pendente), 0);
    server.onUpdate({});
    r = reread(p);
    EXPECT_EQ(r.status, "cancelado");
    EXPECT_FALSE(r.sincronizado);
    // A failed upload elsewhere leaves "erro_sync", an error text and a history row. Here all
    // three must be absent, because the failure belongs to an update that the cancellation has
    // overtaken.
    EXPECT_FALSE(r.erroEnvio);
    EXPECT_EQ(historico(p), 0);
}

} // namespace
