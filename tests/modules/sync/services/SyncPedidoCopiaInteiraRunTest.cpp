// The server's copy of an order read whole and taken whole, at run level against the fake ERP: a
// whole order is read before any page's writes, so a save on the window never waits behind it;
// an order an earlier version saved off the cent is sent and confirmed; a save of an order with
// order-level adjustments that changes nothing leaves no mark.

#include "database/Database.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoGravacao.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using namespace uploadsrun;

using SyncPedidoCopiaInteira = SyncPedidoEnviadoRun;

// A record the download meets without its items is read whole (GET "pedidos/<id>") before the
// page's transaction opens: while the server answers that read, the database is free, and a save
// the seller makes on the window goes through then and there.
TEST_F(SyncPedidoCopiaInteira, AWholeOrderIsReadWhileTheDatabaseIsFree) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("INT1"));
    rodarPedidos();
    pedidos.confirm(servidor(QStringLiteral("INT1")), 54.55);
    pedidos.change(servidor(QStringLiteral("INT1")), {{"updatedAt", depois()}});
    rodarPedidos();
    // A change the download must judge against the whole copy.
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    const qint64 outro = pedido(QStringLiteral("INT2"));
    sql("UPDATE pedidos SET status = 'rascunho' WHERE id = ?", {outro});

    pedidos.setBatchItems(false);
    std::atomic<int> leituras = 0;
    std::atomic<int> comBancoPreso = 0;
    std::atomic<int> salvos = 0;
    Database &database = *db.database();
    pedidos.onRead([&](qint64) {
        ++leituras;
        std::unique_lock lock(database.mutex(), std::try_to_lock);
        if (!lock.owns_lock()) {
            ++comBancoPreso; // a run holds the connection while it waits on the network
            return;
        }
        // The seller saves a draft on the window meanwhile.
        Pedido rascunho = *db.getPedido(outro);
        rascunho.observacoes = QStringLiteral("Salvo durante a leitura %1").arg(int(salvos) + 1);
        PedidoGravacao::gravar(db, rascunho, db.getPedidoItensByPedido(outro));
        ++salvos;
    });
    rig.clock.advanceSecs(60);
    rodarPedidos();
    pedidos.onRead({});

    EXPECT_GT(leituras.load(), 0) << "the copy was read whole";
    EXPECT_EQ(comBancoPreso.load(), 0) << "no whole order is read while the database is held";
    EXPECT_EQ(salvos.load(), leituras.load());
    EXPECT_TRUE(db.getPedido(outro)->observacoes->startsWith("Salvo durante a leitura"));
    EXPECT_EQ(pedidosEscritos("PUT"), 1) << "the change went as an update";
}

// An order an earlier version saved with item totals off the cent (20 items of 3 × R$ 0,335 at
// 1.005 each, the order at 20.10) is sent to the cent (20.20), and an ERP that takes orders in at
// once confirms it: it settles, and what is kept here is what was sent.
TEST_F(SyncPedidoCopiaInteira, AnOrderSavedOffTheCentIsSentAndConfirmed) {
    pedidos.setAutoConfirm(true);
    const qint64 id = pedido(QStringLiteral("ANT1"));
    sql("DELETE FROM pedidos_itens WHERE id_pedido = ?", {id});
    for (int i = 0; i < 20; ++i)
        db.insertPedidoItem({.idPedido = id,
                             .idProduto = seed.produtoUnidade,
                             .quantidade = 3,
                             .precoUnitario = 0.335,
                             .valorTotal = 1.005});
    sql("UPDATE pedidos SET valor_total = 20.10, subtotal = 20.10 WHERE id = ?", {id});

    const SyncResult r = rodarPedidos();
    ASSERT_EQ(pedidosEscritos("POST"), 1);
    const QJsonObject enviado = [&] {
        for (const LoggedRequest &req : rig.erp.requests())
            if (req.method == "POST" && req.path == FakeErpServer::appBase() + "/pedidos")
                return req.jsonBody();
        return QJsonObject{};
    }();
    EXPECT_DOUBLE_EQ(enviado.value("valorTotal").toDouble(), 20.20);
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado")
        << r.mensagem.toStdString() << " " << p.erroEnvio.value_or("").toStdString();
    EXPECT_TRUE(p.sincronizado);
    EXPECT_FALSE(p.tipoMotivo());
    // Kept as sent: the list, the card, the document and the payload read one total.
    EXPECT_DOUBLE_EQ(p.valorTotal, 20.20);
    const QList<PedidoItem> itens = db.getPedidoItensByPedido(id);
    ASSERT_EQ(itens.size(), 20);
    for (const PedidoItem &item : itens)
        EXPECT_DOUBLE_EQ(item.valorTotal, 1.01);
    EXPECT_DOUBLE_EQ(PedidoCalculosHelper::totaisDocumento(itens).total, 20.20);
    EXPECT_DOUBLE_EQ(PedidoCalculosHelper::valoresEnviados(p, itens).valorTotal, 20.20);

    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST") + pedidosEscritos("PUT"), 0) << "settled: nothing sent again";
    EXPECT_EQ(db.getPedido(id)->status, "sincronizado");
}

// An order with an order-level discount and increase in R$, taken in by the ERP, opened and saved
// with no change: nothing the update carries changed, so it carries no mark and no run sends it.
TEST_F(SyncPedidoCopiaInteira, ASaveWithNoChangeOfAnOrderWithOrderLevelAdjustmentsLeavesNoMark) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("AJU1"));
    alterarCom(id, [](OrderFormController &form) {
        using Campo = PedidoValoresTextos::Campo;
        form.valores().setTexto(Campo::descontoValor, QStringLiteral("3.33"));
        form.valores().setTexto(Campo::acrescimoValor, QStringLiteral("1.11"));
    });
    rodarPedidos();
    pedidos.confirm(servidor(QStringLiteral("AJU1")), db.getPedido(id)->valorTotal);
    pedidos.change(servidor(QStringLiteral("AJU1")), {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");

    alterarCom(id, [](OrderFormController &) {});
    const Pedido p = *db.getPedido(id);
    EXPECT_FALSE(p.alteradoAposEnvio);
    EXPECT_EQ(p.status, "sincronizado");
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0);
}

} // namespace
