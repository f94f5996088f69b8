// What the upload sends of a changed order is guarded, at run level against the fake ERP: a save
// the seller makes while the upload reads the order's copy wins, and the order waits for the next
// run; a copy found again by the order's code after its ERP id led nowhere is judged as any other;
// an order an earlier version saved with a percentage off goes with that percentage and the amount
// it now comes to.

#include "modules/order/FinancialPrecision.h"
#include "modules/order/PedidoGravacao.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using namespace uploadsrun;

class SyncPedidoEnvioGuardado : public SyncPedidoEnviadoRun {
public:
};

// The seller changes a quantity; the office edits the notes; while the upload reads the copy, the
// seller saves another change. The save wins: nothing goes in that run, which is incomplete, and
// the next run sends both of the seller's changes with the office's notes.
TEST_F(SyncPedidoEnvioGuardado, ASaveWhileTheUploadReadsTheCopyWinsAndTheOrderWaits) {
    const qint64 id = pedidoTomado(QStringLiteral("GUA1"));
    const qint64 servidor = this->servidor(QStringLiteral("GUA1"));
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    const QString notas = QStringLiteral("ESCRITÓRIO: separar em dois volumes");
    pedidos.change(servidor, {{"observacoes", notas}, {"updatedAt", depois()}});

    pedidos.setBatchItems(false); // the look-up's entry comes without its items: read whole
    std::atomic<int> salvos = 0;
    pedidos.onRead([&](qint64) {
        if (salvos++ > 0)
            return;
        Pedido p = *db.getPedido(id);
        QList<PedidoItem> itens = db.getPedidoItensByPedido(id);
        itens.first().quantidade = 4;
        itens.first().valorTotal = 103.6;
        p.frete = 2;
        PedidoGravacao::gravar(db, p, itens);
    });
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidosSemDownload();
    pedidos.onRead({});
    ASSERT_GT(salvos.load(), 0);
    EXPECT_EQ(pedidosEscritos("PUT"), 0) << "nothing went over the save";
    EXPECT_FALSE(r.sucesso) << r.mensagem.toStdString();
    EXPECT_EQ(quantidadeDoPrimeiro(id), 4) << "the save stands";
    EXPECT_TRUE(db.getPedido(id)->alteradoAposEnvio);

    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    const QJsonObject corpo = ultimoPut();
    EXPECT_EQ(corpo.value("observacoes"), notas) << "the office's notes";
    EXPECT_DOUBLE_EQ(corpo.value("frete").toDouble(), 2) << "the seller's later save";
    EXPECT_EQ(copia(QStringLiteral("GUA1")), std::pair(4.0, notas));
}

// The order's ERP id leads to no copy (the API answers that it does not exist) and the look-up by
// code found nothing at first; found again by its code, the copy is judged as any other: it holds
// the seller's change already, so nothing is sent and the mark ends.
TEST_F(SyncPedidoEnvioGuardado, TheNotFoundFallbackJudgesTheCopyItFinds) {
    const qint64 id = pedidoTomado(QStringLiteral("NAO1"));
    const qint64 servidor = this->servidor(QStringLiteral("NAO1"));
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    // The office keys the same change into the ERP's copy.
    QJsonArray itens = copiaInteira(servidor).value("itens").toArray();
    for (QJsonValueRef i : itens)
        if (i.toObject().value("idProdutoHadrel").toInteger() == 900) {
            QJsonObject item = i.toObject();
            item["quantidade"] = 3;
            item["valorTotal"] = 77.7;
            i = item;
        }
    pedidos.change(servidor,
                   {{"itens", itens}, {"subtotal", 80.45}, {"valorTotal", 80.45}, {"updatedAt", depois()}});
    // The order's ERP id names no copy, and the first look-up by code answers none.
    sql("UPDATE pedidos SET id_ped_venda_hadrel = 424242 WHERE id = ?", {id});
    const QJsonObject vazia = FakeErpServer::ok(QJsonObject{{"pedidos", QJsonArray{}}});
    rig.erp.appRoute("GET", "pedidos")
        .thenEach({ScriptedReply::json(200, vazia), ScriptedReply::json(200, vazia)});
    rig.clock.advanceSecs(60);
    rodarPedidosSemDownload();
    bool naoAchou = false;
    for (const LoggedRequest &r : rig.erp.requests())
        naoAchou = naoAchou || (r.method == "GET" && r.path.endsWith("/pedidos/424242"));
    EXPECT_TRUE(naoAchou) << "the ERP id was tried";
    EXPECT_EQ(escritasDoPedido(), 0) << "the copy found holds the change";
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);
    EXPECT_EQ(db.getPedido(id)->idPedVendaHadrel,
              copiaInteira(servidor).value("idPedVendaHadrel").toInteger())
        << "the copy's ERP id";
}

// The office gives the order a client this computer does not have yet; the seller has changed a
// quantity. No update can carry the office's client (it would carry the seller's over it): the change
// waits, told with the client it waits for, and the copy keeps the office's client. Once a run
// brings that client, the change goes with it.
TEST_F(SyncPedidoEnvioGuardado, AClientThisComputerLacksHoldsTheChangeUntilItComes) {
    const qint64 id = pedidoTomado(QStringLiteral("CLI1"));
    const qint64 servidor = this->servidor(QStringLiteral("CLI1"));
    constexpr qint64 kPessoaNova = 7009;
    pedidos.change(servidor, {{"idCliente", kPessoaNova}, {"updatedAt", depois()}});
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });

    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0) << "nothing goes over the office's client";
    EXPECT_EQ(copiaInteira(servidor).value("idCliente").toInteger(), kPessoaNova);
    Pedido p = *db.getPedido(id);
    EXPECT_TRUE(p.alteradoAposEnvio) << "the change still to go";
    EXPECT_EQ(quantidadeDoPrimeiro(id), 3);
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::semCorrespondencia);
    EXPECT_EQ(linhaDoPedido(id),
              "Pedido CLI1 de Mercado Central Ltda — o ERP indica o cliente 7009 do ERP, que "
              "este computador não tem: nada é enviado por cima desse valor. Sincronize "
              "novamente; se continuar, resolva com o escritório.");
    EXPECT_TRUE(std::ranges::any_of(r.recusas, [](const RegistroRecusado &x) {
        return x.situacao == RegistroRecusado::Situacao::semCorrespondencia;
    })) << r.mensagem.toStdString();

    // The client comes with the client download: the change goes, with the office's client.
    const qint64 novo = seed.cliente(QStringLiteral("Empório Novo"), {{"id_pessoa", kPessoaNova}});
    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("idClienteHadrel").toInteger(), kPessoaNova) << "the office's client";
    EXPECT_EQ(
        copiaInteira(servidor).value("itens").toArray().first().toObject().value("quantidade").toDouble(), 3);
    p = *db.getPedido(id);
    EXPECT_EQ(p.idCliente, novo);
    EXPECT_FALSE(p.alteradoAposEnvio);
}

// An order an earlier version saved with 10 % off, its items off the cent (20 lines of 3 × R$ 0,335
// at 1.005 each, 20.10 in all, R$ 2,01 off): it goes restated to the cent (subtotal 20.20) with the
// percentage and the amount it comes to now (R$ 2,02), which agree.
TEST_F(SyncPedidoEnvioGuardado, AnOlderOrderWithAPercentageOffSendsThePercentageAndTheAmountItComesTo) {
    pedidos.setAutoConfirm(true);
    const qint64 id = pedido(QStringLiteral("ANT9"));
    sql("DELETE FROM pedidos_itens WHERE id_pedido = ?", {id});
    for (int i = 0; i < 20; ++i)
        db.insertPedidoItem({.idPedido = id,
                             .idProduto = seed.produtoUnidade,
                             .quantidade = 3,
                             .precoUnitario = 0.335,
                             .valorTotal = 1.005});
    sql("UPDATE pedidos SET subtotal = 20.1, desconto = 2.01, desconto_percentual = 10, valor_total = 18.09 "
        "WHERE id = ?",
        {id});
    rodarPedidos();
    const QList<QJsonObject> corpos = pedidosCriados();
    ASSERT_EQ(corpos.size(), 1);
    const QJsonObject corpo = corpos.first();
    const double subtotal = corpo.value("subtotal").toDouble();
    EXPECT_DOUBLE_EQ(subtotal, 20.2);
    EXPECT_DOUBLE_EQ(corpo.value("descontoPercentual").toDouble(), 10);
    EXPECT_DOUBLE_EQ(corpo.value("desconto").toDouble(), FinancialPrecision::roundToCents(subtotal * 0.10))
        << "the amount is the percentage of the subtotal sent";
    EXPECT_DOUBLE_EQ(corpo.value("valorTotal").toDouble(), 18.18);
    const Pedido p = *db.getPedido(id);
    EXPECT_DOUBLE_EQ(p.desconto, 2.02) << "what is kept here is what was sent";
    EXPECT_DOUBLE_EQ(p.valorTotal, 18.18);
    EXPECT_EQ(p.status, "sincronizado");
}

} // namespace
