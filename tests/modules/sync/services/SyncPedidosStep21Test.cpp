// Step 21 of a synchronisation run over several runs: an order finalised here goes up, is
// confirmed, changed and closed in the ERP, and a cancellation made here goes up once.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "shared/errors/RateLimitException.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/order/OrderSeed.h"
#include "support/sync/SyncRunOutcome.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr qint64 kPessoa = OrderSeed::kPessoaVendedor;
constexpr qint64 kPessoaCliente = 7001;

// The tests drive whole runs against a seeded local database and a fake ERP order server. Each
// call to rodar() is one run, and between runs a test edits either side: the server through
// confirm, change and close, the local rows through db. State carries over from run to run within
// a test, so the order of the steps matters.
class SyncPedidosStep21Test : public testing::Test {
protected:
    SyncPedidosStep21Test() {
        seed.prepararPedidos();
        // As the store download writes it: the company's store, under the company's CNPJ.
        sql("UPDATE lojas SET tenant_cnpj = ? WHERE id = ?", {ErpClientRig::cnpjDigits(), seed.loja});
        sql("UPDATE clientes SET id_pessoa = ? WHERE id = ?", {kPessoaCliente, seed.cliente1});
        // The two products get different ERP ids, 900 and 901. The test later checks that the item
        // P1 holds after coming back is still the local unit product.
        sql("UPDATE produtos SET id_produto_hadrel = 900 WHERE id = ?", {seed.produtoUnidade});
        sql("UPDATE produtos SET id_produto_hadrel = 901 WHERE id = ?", {seed.produtoCaixa});
        rig.signIn();
        rig.api.setTimeouts({.request = HttpTimeouts::withTotal(2s)});
        // With automatic confirmation off, an uploaded order stays unconfirmed until a test calls
        // confirm(), which lets run 1 be checked in the state "enviado" with sincronizado false.
        server.setAutoConfirm(false);
    }

    void sql(const QString &statement, const QVariantList &values = {}) {
        db.database()->update(statement, values);
    }
    qint64 finalizado(const QString &codigo) { return seed.pedidoFinalizado(codigo, rig.clock.now()); }
    // Limits a run to the four order operations, so the counters in the result and the logged
    // requests come from order work.
    SyncOperations operacoesDePedidos() {
        using O = SyncOperations;
        return syncOnly(&O::sincronizarPedidos, &O::enviarPedidos, &O::atualizarPedidosComDadosHadrel,
                        &O::enviarCancelamentos);
    }
    // A rate limit leaves this call as an exception instead of a SyncResult, so a test expecting
    // one has to catch it.
    SyncResult rodar() {
        return syncRunResult(rig, rateLimit, operacoesDePedidos(),
                             {.idPessoa = kPessoa, .nomeUsuario = QStringLiteral("ana")});
    }
    // Dereferences the lookup directly, so the id must belong to an existing order.
    Pedido row(qint64 id) { return *db.getPedido(id); }
    // Counts over the whole request log of the test, not just the latest run. A second DELETE in a
    // later run would therefore raise the total from 1 to 2.
    int deletes() {
        int n = 0;
        for (const LoggedRequest &r : rig.erp.requests())
            n += r.method == "DELETE";
        return n;
    }
    // Gives 0 when the server holds no record with that code, because value(0) on an empty list
    // yields a default object.
    qint64 servidorId(const QString &codigo) {
        return server.recordsWithCode(codigo).value(0).value("id").toInteger();
    }
    // The total of 2 also catches an extra copy stored under some other code, which the two checks
    // by code would miss.
    void umaCopiaPorCodigo() {
        EXPECT_EQ(server.recordsWithCode("P1").size(), 1);
        EXPECT_EQ(server.recordsWithCode("P2").size(), 1);
        EXPECT_EQ(server.count(), 2);
    }

    OrderSeed seed;
    // Must stay declared before server and rateLimit: both are built on parts of it, and members
    // are initialised in declaration order and destroyed in reverse.
    ErpClientRig rig;
    FakeErpPedidos server{rig.erp};
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    DatabaseHelper &db = DatabaseHelper::instance();
};

TEST_F(SyncPedidosStep21Test, AnOrderGoesUpIsConfirmedChangedAndClosedAndACancellationGoesUpOnce) {
    const qint64 pedido = finalizado("P1");
    const qint64 cancelado = finalizado("P2");

    // Run 1: both go up; the ERP has not confirmed them yet.
    SyncResult r = rodar();
    EXPECT_EQ(r.detalhes.value("pedidosEnviados"), 2);
    EXPECT_EQ(row(pedido).status, "enviado");
    EXPECT_FALSE(row(pedido).sincronizado);
    umaCopiaPorCodigo();

    // The ERP confirms both; the seller cancels P2 here.
    const qint64 id1 = servidorId("P1");
    const qint64 id2 = servidorId("P2");
    server.confirm(id1, 51.8);
    server.confirm(id2, 51.8);
    server.change(id1, {{"updatedAt", "2024-03-05T13:30:00.000Z"}});
    server.change(id2, {{"updatedAt", "2024-03-05T13:30:00.000Z"}});
    // Cancelled after the upload and before the next run, so run 2 meets a local cancellation
    // still to be sent and a server record that has changed as well.
    ASSERT_EQ(db.marcarStatusPedido(cancelado, "cancelado"), 1);

    // Run 2: P1 comes back confirmed (found by its code); P2's cancellation goes up.
    rig.clock.advanceSecs(3600);
    r = rodar();
    EXPECT_EQ(r.detalhes.value("pedidosRecebidos"), 1) << "the pending cancellation is not overwritten";
    EXPECT_EQ(r.detalhes.value("pedidosEnviados"), 0);
    EXPECT_EQ(r.detalhes.value("cancelamentosEnviados"), 1);
    const Pedido p1 = row(pedido);
    EXPECT_EQ(p1.status, "sincronizado");
    EXPECT_TRUE(p1.sincronizado);
    EXPECT_FALSE(p1.alteradoViaErp) << "its own copy coming back is no change";
    EXPECT_EQ(p1.idPedVendaHadrel, id1);
    EXPECT_EQ(p1.codPedVendaHadrel, QStringLiteral("PV%1").arg(id1));
    // Stops the test on an empty list before first() is called on it below.
    ASSERT_EQ(db.getPedidoItensByPedido(pedido).size(), 1);
    EXPECT_EQ(db.getPedidoItensByPedido(pedido).first().idProduto, seed.produtoUnidade);
    EXPECT_EQ(row(cancelado).status, "cancelado");
    EXPECT_TRUE(row(cancelado).sincronizado);
    EXPECT_EQ(server.record(id2)->value("status"), "cancelado");
    EXPECT_EQ(deletes(), 1);
    umaCopiaPorCodigo();

    // Run 3: the ERP changed an item of P1.
    QJsonObject item = server.record(id1)->value("itens").toArray().first().toObject();
    item["quantidade"] = 3;
    // Three units at 25.90 make 77.70, up from the 51.80 confirmed earlier for two. The order's
    // subtotal and total are set to the same figure to agree with its single item.
    item["valorTotal"] = 77.7;
    server.change(id1, {{"itens", QJsonArray{item}},
                        {"valorTotal", 77.7},
                        {"subtotal", 77.7},
                        {"updatedAt", "2024-03-05T14:30:00.000Z"}});
    rig.clock.advanceSecs(3600);
    r = rodar();
    EXPECT_EQ(row(pedido).status, "sincronizado");
    EXPECT_TRUE(row(pedido).alteradoViaErp);
    EXPECT_DOUBLE_EQ(row(pedido).valorTotal, 77.7);
    ASSERT_EQ(db.getPedidoItensByPedido(pedido).size(), 1);
    EXPECT_DOUBLE_EQ(db.getPedidoItensByPedido(pedido).first().quantidade, 3);
    EXPECT_EQ(r.detalhes.value("cancelamentosEnviados"), 0);
    umaCopiaPorCodigo();

    // Run 4: the ERP closed P1.
    server.close(id1, "2024-03-05T15:30:00.000Z");
    rig.clock.advanceSecs(3600);
    r = rodar();
    EXPECT_EQ(row(pedido).status, "fechado");
    EXPECT_TRUE(row(pedido).sincronizado);
    // Closing keeps the amount received in run 3 and does not bring back the original 51.80.
    EXPECT_DOUBLE_EQ(row(pedido).valorTotal, 77.7);
    EXPECT_EQ(r.detalhes.value("cancelamentosEnviados"), 0);
    EXPECT_EQ(deletes(), 1) << "a cancellation goes up once";
    EXPECT_EQ(row(cancelado).status, "cancelado");
    EXPECT_TRUE(row(cancelado).sincronizado);
    umaCopiaPorCodigo();
}

TEST_F(SyncPedidosStep21Test, ARateLimitOnTheOrderListEndsTheRunAndArmsTheRetry) {
    // Scripted replies take the place of the order list, with three 429 answers in a row for the
    // GET.
    rig.erp.appRoute("GET", "pedidos")
        .thenEach(
            {ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}")});
    const qint64 pedido = finalizado("P1");
    try {
        rodar();
        // Without this, a run that finished normally would skip the catch block and its message
        // check would never be made.
        ADD_FAILURE() << "the run completed";
    } catch (const RateLimitException &e) {
        EXPECT_EQ(e.mensagem(), SyncRateLimitService::mensagemRetomadaAutomatica());
    }
    EXPECT_TRUE(rateLimit.hasScheduledRetry());
    // In the other test the same kind of order reaches "enviado" in its first run, so an unchanged
    // "finalizado" shows that the run stopped before uploading.
    EXPECT_EQ(row(pedido).status, "finalizado") << "the upload after the download did not run";
    // Clears the retry armed by the run so that it does not outlast the test.
    rateLimit.cancelScheduledRetry();
}

} // namespace
