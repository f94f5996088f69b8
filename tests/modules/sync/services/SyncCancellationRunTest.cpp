// Whole synchronisation runs of a cancellation made here for an order the ERP has not taken in
// yet (no ERP id): one whose DELETE the server applied while its answer was lost, and one the
// look-up by code answers under an id no request can carry; and of a refused cancellation the
// office then makes in the ERP.

#include "models/RegistroRecusado.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncUploadsRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using namespace uploadsrun;
using Fault = FakeErpPedidos::Fault;

class SyncCancellationRun : public SyncUploadsRun {
public:
    // The order created on the server, not taken in by the ERP, and cancelled here.
    std::pair<qint64, qint64> cancelado(const QString &codigo) {
        const qint64 servidor = pedidos.put(QJsonObject{
            {"idPedidoApp", codigo}, {"idVendedor", OrderSeed::kPessoaVendedor}, {"status", "finalizado"}});
        const qint64 id = seed.pedidoFinalizado(codigo, rig.clock.now());
        sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0 WHERE id = ?", {id});
        return {id, servidor};
    }
    // The run of the uploads, with the order download before them when asked.
    SyncResult rodarCom(bool download) {
        if (!download)
            return rodar();
        using O = SyncOperations;
        return syncRunResult(rig, rateLimit,
                             syncOnly(&O::sincronizarPedidos, &O::enviarPedidos, &O::enviarCancelamentos),
                             {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")});
    }
    // How the order list's card reads the order, and whether the list counts it among the sync
    // errors.
    std::pair<QString, bool> naLista(qint64 id) {
        const Pedido p = *db.getPedido(id);
        return {PedidoStatusVisual::de(p).texto,
                PedidoLista::temErroSincronizacao(p.status, PedidoLista::temErroEnvio(p))};
    }
};

// The DELETE is applied and its answer comes after the client gave up: the run is incomplete and the order
// says why it waits. The next run sees it cancelled on the server, by the order download or by the
// cancellation's own look-up: nothing is sent again, no reason stays, and the order reads
// "Cancelado" without counting among the sync errors, in that run and the one after.
TEST_F(SyncCancellationRun, ACancellationAppliedWhoseAnswerWasLostEndsCancelledWithNoReasonLeft) {
    rig.limitRequests();
    for (const bool download : {true, false}) {
        SCOPED_TRACE(download ? "seen by the order download" : "seen by the cancellation's look-up");
        const auto [id, servidor] = cancelado(download ? QStringLiteral("PERD1") : QStringLiteral("PERD2"));
        // Answered after the client gave up (a hang-up on a kept-alive connection would be sent
        // again by libcurl itself, and answered).
        pedidos.faultNext("DELETE", Fault::StallAfterCommit);
        rig.erp.http().clearLog();

        EXPECT_EQ(rodarCom(download).mensagem, "Sincronização incompleta: Cancelamentos de pedidos.");
        EXPECT_EQ(escritas("DELETE", QString()), 1);
        EXPECT_EQ(pedidos.record(servidor)->value("status"), "cancelado");
        EXPECT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::falha);

        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            rig.erp.http().clearLog();
            EXPECT_EQ(rodarCom(download).mensagem, "Sincronização concluída");
            EXPECT_EQ(escritas("DELETE", QString()), 0);
            const Pedido depois = *db.getPedido(id);
            EXPECT_EQ(depois.status, "cancelado");
            EXPECT_TRUE(depois.sincronizado);
            EXPECT_FALSE(depois.erroEnvio) << depois.erroEnvio.value_or(QString()).toStdString();
            EXPECT_EQ(naLista(id), std::make_pair(QStringLiteral("Cancelado"), false));
            EXPECT_EQ(db.countCancelamentosPendentes(seed.loja, std::nullopt), 0);
            EXPECT_TRUE(db.getRegistrosRecusados(seed.loja, std::nullopt).isEmpty());
        }
        sql("DELETE FROM sync_control");
    }
}

// The look-up by code finds the order under an "id" that is not a number, and the order has no
// ERP id: no DELETE can name it, yet the server holds it and the ERP may ship it. The
// cancellation waits with its reason, counts in the badge and the notice; the next run would get
// the same answer, so the run promises nothing of it ("com pendências", not "incompleta", and it
// completes) and says to settle it with the office. Once the look-up answers a number, the order is cancelled
// there.
TEST_F(SyncCancellationRun, ACancellationFoundUnderAnIdThatIsNotANumberWaitsAndTheRunSaysSo) {
    const auto [id, servidor] = cancelado(QStringLiteral("IDX1"));
    rig.erp.appRoute("GET", "pedidos")
        .then(FakeErpServer::okReply(
            QJsonObject{{"pedidos", QJsonArray{QJsonObject{{"idPedidoApp", "IDX1"}, {"id", "PV-IDX1"}}}}}));

    const SyncResult primeira = rodar();
    // What this application found, worded so: the server's id quoted once, as the server gave it.
    const QString linha =
        "Cancelamento do pedido IDX1 de Mercado Central Ltda — o aplicativo encontrou o pedido no servidor "
        "com o id “PV-IDX1”, que não é um número, e não tem como enviar o cancelamento com ele. "
        "Sincronizar de novo não muda isso: resolva com o escritório.";
    EXPECT_EQ(primeira.mensagem, "Sincronização com pendências.") << primeira.mensagem.toStdString();
    ASSERT_EQ(primeira.recusas.size(), 1);
    EXPECT_EQ(RegistroRecusado::linha(primeira.recusas.first()), linha);
    EXPECT_TRUE(completa());
    EXPECT_EQ(escritas("DELETE", QString()), 0);
    const Pedido depois = *db.getPedido(id);
    EXPECT_FALSE(depois.sincronizado);
    EXPECT_EQ(depois.tipoMotivo(), TipoMotivo::idNaoNumerico);
    EXPECT_EQ(depois.erroEnvio, "PV-IDX1");
    EXPECT_EQ(db.countCancelamentosPendentes(seed.loja, std::nullopt), 1);
    const QList<RegistroRecusado> aviso = db.getRegistrosRecusados(seed.loja, std::nullopt);
    ASSERT_EQ(aviso.size(), 1);
    EXPECT_EQ(RegistroRecusado::linha(aviso.first()), linha) << "the notice reads as the run";
    EXPECT_TRUE(aviso.first().idPedido) << "settled with the office, it can be dismissed";

    EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
    EXPECT_EQ(escritas("DELETE", QStringLiteral("pedidos/%1").arg(servidor)), 1);
    EXPECT_TRUE(db.getPedido(id)->sincronizado);
    EXPECT_FALSE(db.getPedido(id)->erroEnvio);
    EXPECT_EQ(db.countCancelamentosPendentes(seed.loja, std::nullopt), 0);
}

// The server refuses the cancellation of an order the ERP holds: the order keeps the reason.
// The office then cancels it in the ERP, and the next run's confirmation pass takes it in as
// cancelled there: no reason stays, also when the server's record still carries the text of an
// earlier sync of its own, and the list reads "Cancelado" without a sync error.
TEST_F(SyncCancellationRun, ARefusedCancellationTheErpThenMakesEndsCancelledWithNoReasonLeft) {
    using O = SyncOperations;
    const auto rodarConfirmacao = [this] {
        return syncRunResult(rig, rateLimit,
                             syncOnly(&O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos),
                             {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")});
    };
    int n = 0;
    for (const QJsonValue &erroServidor : {QJsonValue(), QJsonValue("Tempo esgotado na integração.")}) {
        SCOPED_TRACE(erroServidor.toString().toStdString());
        const QString codigo = QStringLiteral("RECU%1").arg(++n);
        const qint64 servidor = pedidos.put(QJsonObject{{"idPedidoApp", codigo},
                                                        {"idVendedor", OrderSeed::kPessoaVendedor},
                                                        {"status", "finalizado"},
                                                        {"updatedAt", "2024-03-05T09:00:00.000"}});
        pedidos.confirm(servidor, 51.8);
        const qint64 id = seed.pedidoFinalizado(codigo, rig.clock.now());
        sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0, id_ped_venda_hadrel = ?, "
            "cod_ped_venda_hadrel = ? WHERE id = ?",
            {servidor, QStringLiteral("PV%1").arg(servidor), id});
        pedidos.refuseNext("DELETE", FakeErpServer::Refusal::status400,
                           QStringLiteral("Pedido já faturado."));

        rodarConfirmacao();
        ASSERT_FALSE(db.getPedido(id)->sincronizado);
        ASSERT_TRUE(db.getPedido(id)->erroEnvio.value_or(QString()).contains("Pedido já faturado."));
        ASSERT_EQ(pedidos.record(servidor)->value("status"), "finalizado");

        pedidos.cancel(servidor, "2024-03-05T11:00:00.000");
        if (!erroServidor.isNull())
            pedidos.change(servidor, {{"syncError", erroServidor}});
        rig.erp.http().clearLog();
        rodarConfirmacao();
        EXPECT_EQ(escritas("DELETE", QString()), 0);
        const Pedido depois = *db.getPedido(id);
        EXPECT_EQ(depois.status, "cancelado");
        EXPECT_TRUE(depois.sincronizado);
        EXPECT_FALSE(depois.erroEnvio) << depois.erroEnvio.value_or(QString()).toStdString();
        EXPECT_EQ(naLista(id), std::make_pair(QStringLiteral("Cancelado"), false));
        sql("DELETE FROM sync_control");
    }
}

// A refused cancellation the seller settled with the office and dismissed: no run sends it again,
// and until a run brings the ERP's state back the order waits for it, told apart from the errors:
// the order list reads it as sent (it counts under ENVIADO) with the chip "Aguardando o ERP", not
// as cancelled, and the notice names the wait. The next run's order download brings the state
// back, and nothing of the cancellation stays.
TEST_F(SyncCancellationRun, ADismissedCancellationWaitsForTheErpsStateUntilTheNextRunBringsItBack) {
    pedidos.put(QJsonObject{{"idPedidoApp", "CAN2"},
                            {"idVendedor", OrderSeed::kPessoaVendedor},
                            {"idPedVendaHadrel", 881},
                            {"codPedVendaHadrel", "PV881"},
                            {"syncStatus", "synced"},
                            {"status", "finalizado"},
                            {"updatedAt", "2024-03-05T13:00:00.000Z"},
                            {"idCliente", kPessoaCliente},
                            {"codFilial", 2},
                            {"valorTotal", 51.8},
                            {"subtotal", 51.8},
                            {"itens", QJsonArray{QJsonObject{{"idProduto", 900},
                                                             {"idProdutoHadrel", 900},
                                                             {"quantidade", 2},
                                                             {"precoUnitario", 25.9},
                                                             {"valorTotal", 51.8}}}}});
    const qint64 id = seed.pedidoFinalizado(QStringLiteral("CAN2"), rig.clock.now());
    sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0, id_ped_venda_hadrel = 881 WHERE id = ?",
        {id});
    pedidos.refuseNext("DELETE", FakeErpServer::Refusal::status400, QStringLiteral("Pedido já faturado."));
    EXPECT_EQ(rodar().recusados, (QList<std::pair<QString, int>>{{"Cancelamentos de pedidos", 1}}));
    const Pedido recusado = *db.getPedido(id);
    ASSERT_EQ(recusado.tipoMotivo(), TipoMotivo::recusa);

    ASSERT_TRUE(db.dispensarCancelamentoRecusado(id, *recusado.erroEnvio));
    EXPECT_EQ(naLista(id), std::make_pair(QStringLiteral("Enviado"), false));
    EXPECT_EQ(RegistroRecusado::etiqueta(*RegistroRecusado::situacaoDoPedido(*db.getPedido(id))),
              "Aguardando o ERP");
    const QList<RegistroRecusado> aviso = db.getRegistrosRecusados(seed.loja, std::nullopt);
    ASSERT_EQ(aviso.size(), 1);
    EXPECT_TRUE(aviso.first().espera());
    EXPECT_EQ(
        RegistroRecusado::linha(aviso.first()),
        "Cancelamento do pedido CAN2 de Mercado Central Ltda — recusa dispensada: o pedido aguarda a "
        "situação do ERP, que volta na próxima sincronização no lugar do que foi salvo neste computador. "
        "Até lá, fica apenas para consulta.");
    EXPECT_EQ(db.countCancelamentosPendentes(seed.loja, std::nullopt), 0);

    rig.erp.http().clearLog();
    rodarCom(true);
    EXPECT_EQ(escritas("DELETE", QString()), 0);
    const Pedido depois = *db.getPedido(id);
    EXPECT_FALSE(depois.aguardaEstadoErp());
    EXPECT_FALSE(depois.erroTipo);
    EXPECT_NE(depois.status, "cancelado");
    EXPECT_FALSE(RegistroRecusado::situacaoDoPedido(depois));
    EXPECT_TRUE(db.getRegistrosRecusados(seed.loja, std::nullopt).isEmpty());
}

// A refused cancellation of an order the ERP has not taken in yet, dismissed: the ERP's state can
// only come once the ERP takes the order in, so every run meanwhile leaves it waiting for that,
// and says so (notice, chip), completing as a run with nothing else open does. Taken in, the next
// run brings its state back.
TEST_F(SyncCancellationRun, ADismissedCancellationOfAnOrderTheErpHasNotTakenInWaitsForItsTakingIn) {
    const auto [id, servidor] = cancelado(QStringLiteral("CAN3"));
    pedidos.refuseNext("DELETE", FakeErpServer::Refusal::status400, QStringLiteral("Pedido em separação."));
    rodar();
    const Pedido recusado = *db.getPedido(id);
    ASSERT_EQ(recusado.tipoMotivo(), TipoMotivo::recusa);
    ASSERT_TRUE(db.dispensarCancelamentoRecusado(id, *recusado.erroEnvio));

    const QString linha =
        "Cancelamento do pedido CAN3 de Mercado Central Ltda — recusa dispensada: o pedido "
        "aguarda a entrada no ERP, e a situação do ERP volta na primeira sincronização depois "
        "dela, no lugar do que foi salvo neste computador. Até lá, fica apenas para consulta.";
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        sql("DELETE FROM sync_control");
        rig.erp.http().clearLog();
        // The run names the order as the notice lists it: it only waits.
        EXPECT_EQ(rodarCom(true).mensagem, "Sincronização concluída. Um pedido aguarda a entrada no ERP: "
                                           "nada a corrigir e nada a reenviar.");
        EXPECT_TRUE(completa());
        EXPECT_EQ(escritas("DELETE", QString()), 0);
        const Pedido p = *db.getPedido(id);
        EXPECT_TRUE(p.aguardaEstadoErp());
        EXPECT_EQ(naLista(id), std::make_pair(QStringLiteral("Enviado"), false));
        EXPECT_EQ(RegistroRecusado::etiqueta(*RegistroRecusado::situacaoDoPedido(p)),
                  "Aguardando entrada no ERP");
        const QList<RegistroRecusado> aviso = db.getRegistrosRecusados(seed.loja, std::nullopt);
        ASSERT_EQ(aviso.size(), 1);
        EXPECT_EQ(RegistroRecusado::linha(aviso.first()), linha);
    }

    pedidos.confirm(servidor); // the office keys it in
    rodarCom(true);
    const Pedido depois = *db.getPedido(id);
    EXPECT_FALSE(depois.aguardaEstadoErp());
    EXPECT_NE(depois.status, "cancelado");
    EXPECT_TRUE(db.getRegistrosRecusados(seed.loja, std::nullopt).isEmpty());
}

} // namespace
