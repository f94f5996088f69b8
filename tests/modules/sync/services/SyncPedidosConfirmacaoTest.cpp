// The confirmation pass over orders sent from here, and the cancellation sender.

#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/order/OrderSeed.h"
#include "utils/DateTimeCodec.h"

#include <gtest/gtest.h>

namespace {

using Api = SyncPedidosEnviarApi;
using namespace std::chrono_literals;

constexpr qint64 kPessoa = OrderSeed::kPessoaVendedor;

// Fixture that pairs a local row with a server copy through their shared code: local() writes to
// the seeded database, servidor() to the fake ERP that answers the rig's requests. A test then
// runs a pass and reads both sides back.
class SyncPedidosConfirmacaoTest : public testing::Test {
protected:
    SyncPedidosConfirmacaoTest() {
        seed.prepararPedidos();
        rig.signIn();
    }

    // By default an order sent but unconfirmed: status "enviado", total 100, dated at the rig's
    // clock, with no ERP id or code. Unless values gives id_ped_venda_hadrel, only the code can
    // link it to a server copy.
    qint64 local(const QString &codigo, QVariantMap values = {}) {
        QVariantMap row{{"codigo", codigo},     {"id_vendedor", seed.vendedor},
                        {"id_loja", seed.loja}, {"id_cliente", seed.cliente1},
                        {"cod_filial", 2},      {"data_pedido", DateTimeCodec::toIso(rig.clock.now())},
                        {"valor_total", 100.0}, {"subtotal", 100.0},
                        {"status", "enviado"}};
        // Applied after the defaults, so the caller's value wins, and a column the defaults lack,
        // such as id_ped_venda_hadrel, is added.
        for (auto it = values.begin(); it != values.end(); ++it)
            row[it.key()] = it.value();
        return seed.row("pedidos", row);
    }
    // A confirmed server copy whose ERP id is its own id.
    qint64 servidor(const QString &codigo, QJsonValue total = 100.0, QJsonObject extra = {}) {
        // Whole, its items (none, as the order here) included.
        QJsonObject record{{"idPedidoApp", codigo},
                           {"idVendedor", kPessoa},
                           {"syncStatus", "synced"},
                           {"status", "finalizado"},
                           {"itens", QJsonArray{}}};
        // An Undefined total leaves the key out of the record altogether, which is how A3 gets a
        // copy without a total.
        if (!total.isUndefined())
            record["valorTotal"] = total;
        // Two steps, because the ERP id and code derive from the id that put() hands out: the
        // first record gets id 1 and, unless told otherwise, code PV1.
        const qint64 id = server.put(record);
        extra["idPedVendaHadrel"] =
            extra.value("idPedVendaHadrel").isUndefined() ? QJsonValue(id) : extra.value("idPedVendaHadrel");
        if (extra.value("codPedVendaHadrel").isUndefined())
            extra["codPedVendaHadrel"] = QStringLiteral("PV%1").arg(id);
        // Also carries the caller's other fields over the record's defaults, such as status
        // "FECHADO" or another idVendedor.
        server.change(id, extra);
        return id;
    }
    // Reads the database anew at each call, so a Pedido kept from an earlier call serves as a
    // snapshot. The id must exist: the optional is dereferenced unchecked.
    Pedido row(qint64 id) { return *db.getPedido(id); }
    // Returns the app requests since the last call and empties the log, so a bare log() discards
    // what came before. The query is kept for DELETE alone, where it tells an ERP id from the
    // server's own id.
    QStringList log() {
        QStringList lines;
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.path.startsWith(FakeErpServer::appBase()))
                lines << r.method + QLatin1Char(' ') + r.path.section(QStringLiteral("/api/v1/app/"), 1) +
                             (r.rawQuery.isEmpty() || r.method != "DELETE" ? QString() : "?" + r.rawQuery);
        rig.erp.http().clearLog();
        return lines;
    }
    bool confirmar() { return Api::atualizarPedidosComDadosHadrel(db, rig.api, kPessoa, rig.clock).complete; }

    OrderSeed seed;
    ErpClientRig rig;
    // Declared after rig, since members are built in declaration order and this one takes a
    // reference to rig.erp.
    FakeErpPedidos server{rig.erp};
    DatabaseHelper &db = DatabaseHelper::instance();
};

TEST_F(SyncPedidosConfirmacaoTest, RecentServerOrdersAreMergedByCode) {
    const qint64 paridade = local("A1"); // 100.00 here, 100.02 there
    servidor("A1", 100.02);
    // A total 50.00 apart does not hold this order back, because its copy is closed in the ERP.
    const qint64 fechado = local("A2");
    servidor("A2", 150.0, {{"status", "FECHADO"}});
    const qint64 semTotal = local("A3");
    servidor("A3", QJsonValue(QJsonValue::Undefined));
    // Already in step: the totals are 0.01 apart, and the update below gives it the copy's ERP id
    // and code, so the pass has nothing to write.
    const qint64 emDia =
        local("A4", {{"status", "sincronizado"}, {"sincronizado", 1}, {"valor_total", 100.01}});
    const qint64 emDiaId = servidor("A4", 100.0);
    db.database()->update("UPDATE pedidos SET id_ped_venda_hadrel = ?, cod_ped_venda_hadrel = ? WHERE id = ?",
                          {emDiaId, QStringLiteral("PV%1").arg(emDiaId), emDia});
    const qint64 cancelado = local("A5", {{"status", "cancelado"}});
    const qint64 canceladoServidor = servidor("A5");
    const qint64 outroVendedor = local("A6");
    servidor("A6", 100.0, {{"idVendedor", 9}});
    // Taken after the ids are stored and before the pass, so the whole-row comparisons below catch
    // a rewrite of any column, the sync time included.
    const Pedido emDiaAntes = row(emDia);

    confirmar();
    const auto consultas = rig.erp.appRequests("pedidos");
    ASSERT_FALSE(consultas.isEmpty());
    const LoggedRequest &q = consultas.first();
    EXPECT_EQ(q.queryValue("syncStatus"), "synced");
    EXPECT_EQ(q.queryValue("idVendedor"), "501");
    // Thirty days before the rig's clock: 2024-03-05 10:00 back across the 29 days of February
    // 2024.
    EXPECT_EQ(q.queryValue("dataInicio"), "2024-02-04T10:00:00.000");
    EXPECT_EQ(q.queryValue("limit"), "500");

    // A difference of 0.02 still counts as parity, so the order is confirmed and takes the
    // server's 100.02.
    EXPECT_EQ(row(paridade).status, "sincronizado");
    EXPECT_TRUE(row(paridade).sincronizado);
    EXPECT_DOUBLE_EQ(row(paridade).valorTotal, 100.02);
    EXPECT_EQ(row(fechado).status, "fechado");
    EXPECT_TRUE(row(fechado).sincronizado);
    EXPECT_DOUBLE_EQ(row(fechado).valorTotal, 150.0) << "the ERP's closed copy is taken whole";
    EXPECT_EQ(row(semTotal).status, "enviado");
    EXPECT_EQ(row(semTotal).erroEnvio, "Aguardando paridade com Hadrel: TN R$ 100.00 x Hadrel R$ N/D.");
    EXPECT_EQ(row(emDia).toMap(), emDiaAntes.toMap());
    EXPECT_EQ(row(cancelado).status, "cancelado") << "a cancellation not yet sent is kept";
    EXPECT_FALSE(row(cancelado).sincronizado);
    EXPECT_FALSE(row(outroVendedor).idPedVendaHadrel);

    // The strict test on the rounded difference: 100.00 against 100.02 is written again each
    // pass, although in doubles the difference is below 0.02.
    db.database()->update("UPDATE pedidos SET valor_total = 100.0 WHERE id = ?", {paridade});
    // Moves the clock on, so that a row written by the second pass carries a time the first could
    // not have given it.
    rig.clock.advanceSecs(60);
    confirmar();
    EXPECT_EQ(row(paridade).ultimaSincronizacao, rig.clock.now());
    EXPECT_EQ(row(emDia).toMap(), emDiaAntes.toMap());

    // The same run's cancellation sender then deletes the kept cancellation.
    log();
    EXPECT_EQ(Api::enviarCancelamentos(db, rig.api, rig.clock).count, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("DELETE pedidos/%1").arg(canceladoServidor)));
    EXPECT_TRUE(row(cancelado).sincronizado);
}

// The local orders know their ERP id but not their ERP code, which is what the pass has to fetch.
// 120 orders make groups of 50, 50 and 20.
TEST_F(SyncPedidosConfirmacaoTest, OrdersWithoutErpCodeAreAskedInBatches) {
    QList<qint64> locais;
    for (int i = 0; i < 120; ++i) {
        const QString codigo = QStringLiteral("B%1").arg(i);
        const qint64 id = servidor(codigo, 100.0);
        locais << local(codigo, {{"id_ped_venda_hadrel", id},
                                 {"data_pedido", DateTimeCodec::toIso(rig.clock.now().addSecs(-i))}});
    }
    // Phase 1 finds nothing recent, so all of them are left to the batches.
    const auto semRecentes = [this] {
        rig.erp.appRoute("GET", "pedidos")
            .then(FakeErpServer::okReply(QJsonObject{{"pedidos", QJsonArray{}}}));
    };
    // No group answered: one read per order; one read failing is absorbed, and leaves the pass
    // incomplete.
    semRecentes();
    // Each group fails in its own way: the first gets a 500, the second a 200 with "success"
    // false, and the third, of 20 ids, exceeds this limit of 10.
    server.setBatchLimit(10);
    rig.erp.appRoute("POST", "pedidos/batch")
        .then(FakeErpServer::failureReply(500, "X", "Falha"))
        .then(ScriptedReply::json(200, QJsonObject{{"success", false}}));
    // Fails one single read, the first, which is that of B0. The other 119 are answered by the
    // fake ERP.
    rig.erp.appRouteMatching("GET", R"(pedidos/\d+)").then(FakeErpServer::failureReply(500, "X", "Falha"));
    EXPECT_FALSE(confirmar());
    const auto batches = rig.erp.appRequests("pedidos/batch");
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].jsonBody().value("ids").toArray().size(), 50);
    EXPECT_EQ(batches[1].jsonBody().value("ids").toArray().size(), 50);
    EXPECT_EQ(batches[2].jsonBody().value("ids").toArray().size(), 20);
    // B0 is both the newest order and the first one stored on the server, hence id 1.
    EXPECT_EQ(batches[0].jsonBody().value("ids").toArray().first().toInteger(), 1);
    int lidos = 0;
    for (const LoggedRequest &r : rig.erp.requests())
        lidos += r.method == "GET" && r.path.contains(QRegularExpression(R"(/pedidos/\d+$)"));
    EXPECT_EQ(lidos, 120);
    EXPECT_FALSE(row(locais[0]).codPedVendaHadrel) << "its read failed";
    for (int i = 1; i < 120; ++i)
        ASSERT_EQ(row(locais[i]).status, "sincronizado") << i;

    // Answered: no single reads.
    log();
    server.setBatchLimit(1000);
    semRecentes();
    EXPECT_TRUE(confirmar());
    // The order whose read failed is picked up by the next pass and gets its code.
    EXPECT_EQ(row(locais[0]).codPedVendaHadrel, "PV1");
    EXPECT_EQ(log().filter(QRegularExpression("^GET pedidos/\\d+$")).size(), 0);

    // Read alone, an order the API answers it does not have has nothing to confirm; a proxy's
    // 404 page tells nothing of it.
    const qint64 desconhecido = local("BX", {{"id_ped_venda_hadrel", 99999}});
    for (const bool pagina : {false, true}) {
        semRecentes();
        // Refusing the group forces the read of BX alone, where the two kinds of 404 differ.
        rig.erp.appRoute("POST", "pedidos/batch").then(FakeErpServer::failureReply(500, "X", "Falha"));
        if (pagina)
            rig.erp.appRouteMatching("GET", R"(pedidos/\d+)")
                .then(ScriptedReply::bytes(404, "<html><body>Not Found</body></html>", "text/html"));
        // First round: the API's own 404 settles the order and the pass is complete. Second round:
        // the HTML 404 leaves it incomplete. Neither gives BX a code.
        EXPECT_EQ(confirmar(), !pagina);
    }
    EXPECT_FALSE(row(desconhecido).codPedVendaHadrel);
}

// Four cancelled orders cover the ways to find the server copy: C1 by its code, C2 by its ERP id,
// C3 by neither, and C4 already synchronised and so not pending.
TEST_F(SyncPedidosConfirmacaoTest, CancellationsAreDeletedOnTheServer) {
    const qint64 porCodigo = local("C1", {{"status", "cancelado"}});
    const qint64 servidorId = servidor("C1", 100.0, {{"idPedVendaHadrel", 7001}});
    const qint64 porErp = local("C2", {{"status", "cancelado"}, {"id_ped_venda_hadrel", 7002}});
    // The copy's code is not C2's, so only ERP id 7002 links them, and the DELETE must say
    // hadrelId=true.
    server.change(servidor("OUTRO"), {{"idPedVendaHadrel", 7002}});
    const qint64 nenhum = local("C3", {{"status", "cancelado"}});
    const qint64 enviado = local("C4", {{"status", "cancelado"}, {"sincronizado", 1}});
    const Pedido nenhumAntes = row(nenhum);
    log();

    EXPECT_EQ(Api::enviarCancelamentos(db, rig.api, rig.clock).count, 2);
    const QStringList requests = log();
    // C1 goes by the server's own id, although its copy also has ERP id 7001.
    EXPECT_TRUE(requests.contains(QStringLiteral("DELETE pedidos/%1").arg(servidorId)));
    EXPECT_TRUE(requests.contains("DELETE pedidos/7002?hadrelId=true"));
    EXPECT_EQ(requests.filter("DELETE").size(), 2);
    for (const qint64 id : {porCodigo, porErp}) {
        EXPECT_EQ(row(id).status, "cancelado");
        EXPECT_TRUE(row(id).sincronizado);
        EXPECT_EQ(row(id).ultimaSincronizacao, rig.clock.now());
    }
    // With no copy to delete, C3 is left wholly untouched: not counted, not marked, still pending.
    EXPECT_EQ(row(nenhum).toMap(), nenhumAntes.toMap());
    // The server keeps the record and marks it cancelled.
    EXPECT_EQ(server.record(servidorId)->value("status"), "cancelado");
    Q_UNUSED(enviado);

    // Refused or rate-limited (one request, no waiting): stays pending.
    const qint64 recusado = local("C5", {{"status", "cancelado"}, {"id_ped_venda_hadrel", 7005}});
    const qint64 limitado = local("C6", {{"status", "cancelado"},
                                         {"id_ped_venda_hadrel", 7006},
                                         {"data_pedido", DateTimeCodec::toIso(rig.clock.now().addDays(-1))}});
    // C5 and C6 get one reply each. A 200 alone is not acceptance: "success" false counts as a
    // refusal.
    rig.erp.appRouteMatching("DELETE", R"(pedidos/\d+)")
        .then(ScriptedReply::json(200, QJsonObject{{"success", false}}))
        .then(ScriptedReply::json(429, "{}"));
    log();
    EXPECT_EQ(Api::enviarCancelamentos(db, rig.api, rig.clock).count, 0);
    // Two orders, two requests: the 429 is not tried again, and C3, still pending, sends none.
    EXPECT_EQ(log().filter("DELETE").size(), 2);
    EXPECT_TRUE(rig.sleeper.waitsMs().isEmpty());
    EXPECT_FALSE(row(recusado).sincronizado);
    EXPECT_FALSE(row(limitado).sincronizado);
    // Takes both out of the pending set, so the counts below speak only of the order each step
    // adds.
    db.database()->execute("UPDATE pedidos SET sincronizado = 1 WHERE id IN (?, ?)", {recusado, limitado});

    // A look-up refused with "success" false finds nothing: the DELETE by ERP id still goes.
    server.change(servidor("OUTRO-7"), {{"idPedVendaHadrel", 7007}});
    const qint64 buscaRecusada = local("C7", {{"status", "cancelado"}, {"id_ped_venda_hadrel", 7007}});
    rig.erp.appRoute("GET", "pedidos").then(ScriptedReply::json(200, QJsonObject{{"success", false}}));
    log();
    EXPECT_EQ(Api::enviarCancelamentos(db, rig.api, rig.clock).count, 1);
    EXPECT_EQ(log().filter("DELETE"), QStringList{"DELETE pedidos/7007?hadrelId=true"});
    EXPECT_TRUE(row(buscaRecusada).sincronizado);

    // Accepted by the server but not stored here: not counted, still pending.
    server.change(servidor("OUTRO-8"), {{"idPedVendaHadrel", 7008}});
    const qint64 naoGravado = local("C8", {{"status", "cancelado"}, {"id_ped_venda_hadrel", 7008}});
    // Fails just the write that would mark an order synchronised. ABORT undoes that one UPDATE, so
    // the DELETE has reached the server while the row here keeps sincronizado = 0.
    db.database()->executeScript(
        "CREATE TRIGGER sem_gravar BEFORE UPDATE ON pedidos WHEN NEW.sincronizado = 1 "
        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    EXPECT_EQ(Api::enviarCancelamentos(db, rig.api, rig.clock).count, 0);
    db.database()->executeScript("DROP TRIGGER sem_gravar");
    EXPECT_FALSE(row(naoGravado).sincronizado);
}

} // namespace
