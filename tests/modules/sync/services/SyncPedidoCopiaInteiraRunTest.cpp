// The server's copy of an order read whole and taken whole, at run level against the fake ERP: a
// whole order is read before any page's writes, so a save on the window never waits behind it;
// an order an earlier version saved off the cent is sent and confirmed; a save of an order with
// order-level adjustments that changes nothing leaves no mark.

#include "database/Database.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoGravacao.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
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

// The ERP took an order in with another total than the one sent: the order keeps what was sent
// and waits for the totals to agree, told as that wait (both totals), never as an upload error;
// no run sends it again. When the ERP changes its copy later, the copy is taken whole.
TEST_F(SyncPedidoCopiaInteira, AParityWaitIsToldAsWhatItIsUntilTheErpChangesItsCopy) {
    pedidos.setAutoConfirm(true);
    pedidos.setConfirmedTotal(60.0);
    const qint64 id = pedidoDeDoisItens(QStringLiteral("PAR1"));
    SyncResult r = rodarPedidos();
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "enviado");
    EXPECT_FALSE(p.sincronizado);
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaParidade);
    EXPECT_EQ(p.erroEnvio, "Aguardando paridade com Hadrel: TN R$ 54.55 x Hadrel R$ 60.00.");
    EXPECT_DOUBLE_EQ(p.valorTotal, 54.55) << "what was sent stays";
    EXPECT_TRUE(p.idPedVendaHadrel) << "the ERP's number reaches the order";
    const std::string linha =
        "Pedido PAR1 de Mercado Central Ltda — o ERP tem o pedido com outro total: "
        "“Aguardando paridade com Hadrel: TN R$ 54.55 x Hadrel R$ 60.00”. O pedido fica "
        "como foi enviado até os totais conferirem; se continuar assim, resolva com o "
        "escritório.";
    EXPECT_EQ(linhaDoPedido(id), linha);
    EXPECT_TRUE(nomeia(r, RegistroRecusado::Situacao::aguardaParidade)) << r.mensagem.toStdString();
    EXPECT_FALSE(PedidoLista::temErroEnvio(p));
    EXPECT_NE(PedidoStatusVisual::de(p).texto, "Erro SYNC");
    EXPECT_TRUE(r.sucesso) << "a wait for the ERP: " << r.mensagem.toStdString();

    rig.clock.advanceSecs(60);
    r = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST") + pedidosEscritos("PUT"), 0) << "nothing is sent again";
    EXPECT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::aguardaParidade);
    EXPECT_EQ(linhaDoPedido(id), linha);

    // The ERP changes its copy: the copy, newer than what is kept here, is taken whole.
    pedidos.change(servidor(QStringLiteral("PAR1")), {{"updatedAt", depois()}});
    rig.clock.advanceSecs(60);
    rodarPedidos();
    p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado");
    EXPECT_DOUBLE_EQ(p.valorTotal, 60.0);
    EXPECT_FALSE(p.tipoMotivo());
}

// The ERP's copy names a payment condition this computer does not have: the order takes the
// copy, leaves the condition out (never the seller's old one) and tells it as the ERP's change, not
// as a record that was not sent; its copy is read again until the condition comes and a run maps it.
TEST_F(SyncPedidoCopiaInteira, AValueThisComputerLacksIsLeftOutAndToldUntilItComes) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("SEM1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("SEM1"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->idCondicao, seed.condicaoVista);

    pedidos.change(servidor, {{"idCondicaoPagamento", 77}, {"updatedAt", depois()}});
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    Pedido p = *db.getPedido(id);
    EXPECT_FALSE(p.idCondicao) << "left out, not the seller's old one";
    EXPECT_FALSE(p.tipoMotivo()) << "no reason of the order's: " << p.erroEnvio.value_or("").toStdString();
    const std::string linha = "Pedido SEM1 de Mercado Central Ltda — o ERP alterou Condição de pagamento de "
                              "“À Vista” para “código 77 do ERP”. O pedido mostra os valores do ERP.";
    EXPECT_EQ(linhaDoPedido(id), linha);
    EXPECT_TRUE(nomeia(r, RegistroRecusado::Situacao::alteradoNoErp));
    EXPECT_FALSE(nomeia(r, RegistroRecusado::Situacao::semCorrespondencia));
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    EXPECT_FALSE(PedidoLista::temErroEnvio(p));
    EXPECT_EQ(escritasDoPedido(), 0);

    // The condition comes with the master data: the next run maps it; the ERP's change stays told
    // until read.
    const qint64 condicao = seed.row("condicoes_pagamento", {{"id_condicao", 77},
                                                             {"descricao", "45 dias"},
                                                             {"parcelas", 1},
                                                             {"tenant_cnpj", ErpClientRig::cnpjDigits()}});
    rig.clock.advanceSecs(60);
    rodarPedidos();
    p = *db.getPedido(id);
    EXPECT_EQ(p.idCondicao, condicao);
    EXPECT_FALSE(p.tipoMotivo());
    EXPECT_EQ(linhaDoPedido(id), linha) << "what is left is the ERP's change, told until read";
}

// "Re-finalizar" sends the order as the seller's change: the next run updates the server's copy
// when it lacks what is kept here, and sends nothing when it holds it already.
TEST_F(SyncPedidoCopiaInteira, ReFinalizingSendsTheOrderAsAChangeUnlessTheCopyHoldsIt) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("REF1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("REF1"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");

    PedidoLista::refinalizar(db, *db.getPedido(id));
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "finalizado");
    EXPECT_TRUE(p.alteradoAposEnvio);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0) << "the copy holds the order";
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);

    // Values kept here the copy lacks (an earlier version's edit, saved with no mark).
    sql("UPDATE pedidos SET observacoes = 'Reenviar com estas notas' WHERE id = ?", {id});
    PedidoLista::refinalizar(db, *db.getPedido(id));
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(copiaInteira(servidor).value("observacoes"), "Reenviar com estas notas");
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);
}

// A create the server answers as a duplicate of an order it holds, whose copy the look-up then
// fails to bring: the order waits for the ERP as one the server holds, in those words, never the
// server's database text; the upload is incomplete, and the next run finds the copy and settles.
TEST_F(SyncPedidoCopiaInteira, ACreateAnsweredAsADuplicateIsToldAsHeldByTheServer) {
    pedidos.setAutoConfirm(true);
    const qint64 id = pedidoDeDoisItens(QStringLiteral("DUP1"));
    // An earlier create whose answer was lost: the server holds the order, this computer does not
    // know it; the look-up before the create fails to see it, and the one after fails on the way.
    pedidos.put(QJsonObject{{"idPedidoApp", "DUP1"}, {"idVendedor", OrderSeed::kPessoaVendedor}});
    rig.erp.appRoute("GET", "pedidos")
        .thenEach({FakeErpServer::okReply(QJsonObject{{"pedidos", QJsonArray{}}}),
                   FakeErpServer::okReply(QJsonObject{{"pedidos", QJsonArray{}}}),
                   FakeErpServer::failureReply(500, "X", "Falha")});
    SyncResult r = rodarPedidosSemDownload();
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "enviado");
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_EQ(p.erroEnvio, "Pedido recebido pelo servidor, ainda sem número no ERP.");
    EXPECT_EQ(linhaDoPedido(id), linhaAguarda(QStringLiteral("DUP1")).toStdString());
    for (const RegistroRecusado &x : r.recusas)
        EXPECT_FALSE(RegistroRecusado::linha(x).contains("duplicate"))
            << RegistroRecusado::linha(x).toStdString();
    EXPECT_FALSE(r.mensagem.contains("duplicate")) << r.mensagem.toStdString();
    EXPECT_EQ(r.incompletos, QStringList{"Envio de pedidos"}) << "the look-up failed on the way";
    EXPECT_EQ(pedidos.recordsWithCode("DUP1").size(), 1);

    rig.clock.advanceSecs(60);
    r = rodarPedidos();
    EXPECT_EQ(pedidos.recordsWithCode("DUP1").size(), 1) << "never a second copy";
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    EXPECT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::aguardaErp)
        << "the server's copy waits for the ERP";
}

// Two changed orders the upload could not look up (its look-ups failed on the way), which the ERP
// closed and cancelled before the changes reached it: the confirmation pass after the upload finds
// them so, and the run names both as the notice lists them after it.
TEST_F(SyncPedidoCopiaInteira, TheConfirmationPassNamesTheOrdersItFindsClosedBeforeTheChange) {
    const QList<qint64> ids{pedidoDeDoisItens(QStringLiteral("CNF1")),
                            pedidoDeDoisItens(QStringLiteral("CNF2"))};
    rodarPedidos();
    for (const QString &codigo : {QStringLiteral("CNF1"), QStringLiteral("CNF2")}) {
        pedidos.confirm(servidor(codigo), 54.55);
        pedidos.change(servidor(codigo), {{"updatedAt", depois()}});
    }
    rodarPedidos();
    for (const qint64 id : ids)
        alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    pedidos.close(servidor(QStringLiteral("CNF1")), depois());
    pedidos.cancel(servidor(QStringLiteral("CNF2")), depois());
    // Each order's look-up by its code fails on the way; the confirmation's list answers.
    rig.erp.appRoute("GET", "pedidos")
        .thenEach(
            {FakeErpServer::failureReply(500, "X", "Falha"), FakeErpServer::failureReply(500, "X", "Falha")});
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidosSemDownload();

    QStringList nomeados;
    for (const RegistroRecusado &x : r.recusas)
        nomeados << RegistroRecusado::linha(x);
    QStringList noAviso;
    for (const RegistroRecusado &x : db.getRegistrosRecusados(seed.loja, std::nullopt))
        noAviso << RegistroRecusado::linha(x);
    EXPECT_EQ(db.getPedido(ids[0])->status, "fechado");
    EXPECT_EQ(db.getPedido(ids[1])->status, "cancelado");
    EXPECT_EQ(noAviso.size(), 2) << noAviso.join('\n').toStdString();
    std::sort(nomeados.begin(), nomeados.end());
    std::sort(noAviso.begin(), noAviso.end());
    EXPECT_EQ(nomeados, noAviso) << "the run names what the notice lists after it";
    EXPECT_EQ(pedidosEscritos("PUT"), 0);
}

// The office doubles the first item's quantity of the ERP's copy: the item's total and the
// order's grow by that item's total. Answers the copy's new total.
double dobrarPrimeiroItemNoErp(SyncPedidoEnviadoRun &t, qint64 servidor) {
    const QJsonObject copia = t.copiaInteira(servidor);
    QJsonArray itens = copia.value("itens").toArray();
    QJsonObject primeiro = itens.first().toObject();
    const double valorDoItem = primeiro.value("valorTotal").toDouble();
    primeiro["quantidade"] = primeiro.value("quantidade").toDouble() * 2;
    primeiro["valorTotal"] = valorDoItem * 2;
    itens[0] = primeiro;
    const double total = copia.value("valorTotal").toDouble() + valorDoItem;
    t.pedidos.change(servidor, {{"itens", itens},
                                {"valorTotal", total},
                                {"subtotal", copia.value("subtotal").toDouble() + valorDoItem},
                                {"updatedAt", t.depois()}});
    return total;
}

// The order's total and its first item's quantity, as kept here.
std::pair<double, double> totalEQuantidade(SyncPedidoEnviadoRun &t, qint64 id) {
    return {t.db.getPedido(id)->valorTotal, t.local(id).first};
}

// A record the download meets without its items, whose whole read fails on the way, leaves its
// order as it is (never the copy's header over this computer's items) and the run incomplete; so
// does the confirmation pass after it. The next run takes the copy whole.
TEST_F(SyncPedidoCopiaInteira, AnOrderWhoseCopyCannotBeReadWholeIsLeftForTheNextRun) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("INT4"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("INT4"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    const std::pair<double, double> antes = totalEQuantidade(*this, id);
    const double total = dobrarPrimeiroItemNoErp(*this, servidor);

    pedidos.setBatchItems(false);
    // The download's whole read fails, then the confirmation pass's.
    rig.erp.appRouteMatching("GET", R"(pedidos/\d+)")
        .thenEach(
            {FakeErpServer::failureReply(500, "X", "Falha"), FakeErpServer::failureReply(500, "X", "Falha")});
    rig.clock.advanceSecs(60);
    const SyncResult falhou = rodarPedidos();
    EXPECT_FALSE(falhou.incompletos.isEmpty()) << falhou.mensagem.toStdString();
    EXPECT_EQ(totalEQuantidade(*this, id), antes) << "nothing of a copy not read whole";

    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(totalEQuantidade(*this, id), std::pair(total, antes.second * 2)) << "the copy, whole";
    EXPECT_EQ(escritasDoPedido(), 0);
}

// The confirmation pass alone (its list of recent orders failing, the download left out) asks an
// order still without its ERP code in a batch that lists headers only: it reads the copy whole and
// takes it whole.
TEST_F(SyncPedidoCopiaInteira, TheConfirmationByErpIdTakesTheCopyWhole) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("INT5"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("INT5"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    // The ERP's code did not reach this computer.
    sql("UPDATE pedidos SET cod_ped_venda_hadrel = NULL WHERE id = ?", {id});
    const double quantidade = totalEQuantidade(*this, id).second;
    const double total = dobrarPrimeiroItemNoErp(*this, servidor);

    pedidos.setBatchItems(false);
    rig.erp.appRoute("GET", "pedidos").then(FakeErpServer::failureReply(500, "X", "Falha"));
    rig.clock.advanceSecs(60);
    rodarPedidosSemDownload();
    EXPECT_EQ(totalEQuantidade(*this, id), std::pair(total, quantidade * 2)) << "the copy, whole";
    EXPECT_EQ(db.getPedido(id)->codPedVendaHadrel,
              copiaInteira(servidor).value("codPedVendaHadrel").toString());
    EXPECT_EQ(escritasDoPedido(), 0);
}

} // namespace
