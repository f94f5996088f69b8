// Every value the ERP changed is told, at run level against the fake ERP: an order that takes a copy
// (the ERP's intake, an accepted update read back, the download) which differs from what this
// computer last sent, in a value the seller did not change since, reads "Alterado via ERP", and the
// run, the home screen's notice and the order's card tell which values changed, from what to what,
// until the seller has read them.

#include "models/RegistroRecusado.h"
#include "models/ValorAlterado.h"
#include "modules/sync/services/SyncPedidosDesfecho.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace uploadsrun;

const QString kNotasVendedor = QStringLiteral("Vendedor: entregar na segunda cedo");

class SyncPedidoAlteradoNoErp : public SyncPedidoEnviadoRun {
public:
    // The order's line in the notice that tells the ERP's changes, or "" when it tells none.
    std::string alteracoesNoAviso(qint64 id) {
        for (const RegistroRecusado &r : db.getRegistrosDoPedido(id))
            if (r.situacao == RegistroRecusado::Situacao::alteradoNoErp)
                return RegistroRecusado::linha(r, RegistroRecusado::Extensao::inteira).toStdString();
        return {};
    }
    static bool nomeiaAlteracao(const SyncResult &r) {
        return std::ranges::any_of(r.recusas, [](const RegistroRecusado &x) {
            return x.situacao == RegistroRecusado::Situacao::alteradoNoErp;
        });
    }
};

// The office takes a held order in with another total: the order takes the ERP's total at once and
// tells it, both amounts, until the seller dismisses the notice; the next runs tell nothing new.
TEST_F(SyncPedidoAlteradoNoErp, AnIntakeWithAnotherTotalIsTold) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("TOT1"));
    rodarPedidos(); // held by the server
    const qint64 servidor = this->servidor(QStringLiteral("TOT1"));
    pedidos.confirm(servidor, 52.0);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();

    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado");
    EXPECT_DOUBLE_EQ(p.valorTotal, 52.0) << "the list, the card and the document show the ERP's total";
    const std::string linha = "Pedido TOT1 de Mercado Central Ltda — o ERP alterou Total de “R$ 54.55” para "
                              "“R$ 52.00”. O pedido mostra os valores do ERP.";
    EXPECT_EQ(alteracoesNoAviso(id), linha);
    EXPECT_TRUE(chips(id).contains("Alterado via ERP")) << chips(id).join(", ").toStdString();
    EXPECT_TRUE(nomeiaAlteracao(r)) << "the run names it: " << r.mensagem.toStdString();
    EXPECT_EQ(escritasDoPedido(), 0);

    // Told until read, also across a run with nothing new.
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(alteracoesNoAviso(id), linha);
    for (const RegistroRecusado &x : db.getRegistrosDoPedido(id))
        if (x.situacao == RegistroRecusado::Situacao::alteradoNoErp) {
            ASSERT_EQ(x.dispensa(), RegistroRecusado::Dispensa::aviso) << "dismissed as read";
            ASSERT_TRUE(db.dispensarRegistro(x));
        }
    EXPECT_EQ(alteracoesNoAviso(id), "");
    EXPECT_FALSE(chips(id).contains("Alterado via ERP"));
    rig.clock.advanceSecs(60);
    const SyncResult depois = rodarPedidos();
    EXPECT_EQ(alteracoesNoAviso(id), "") << "nothing new to tell";
    EXPECT_FALSE(nomeiaAlteracao(depois));
    EXPECT_DOUBLE_EQ(db.getPedido(id)->valorTotal, 52.0);
}

// The ERP accepts the seller's update but keeps its own notes: the read-back tells the seller's
// notes replaced by the ERP's, and the order shows the ERP's; the seller's quantity stays.
TEST_F(SyncPedidoAlteradoNoErp, AnAcceptedUpdateWhoseCopyKeepsAValueIsTold) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("UPD1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("UPD1"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");

    alterar(id, 3, kNotasVendedor);
    // The ERP takes the update, and keeps the notes it had.
    pedidos.onUpdate([&, servidor](const LoggedRequest &) {
        pedidos.change(servidor, {{"observacoes", kObservacoes}});
    });
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    pedidos.onUpdate({});
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("observacoes"), kNotasVendedor) << "the seller's notes went";

    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.observacoes, kObservacoes) << "the order shows what the ERP holds";
    EXPECT_EQ(local(id).first, 3.0) << "the seller's quantity, which the ERP took";
    EXPECT_FALSE(p.alteradoAposEnvio);
    EXPECT_EQ(alteracoesNoAviso(id), "Pedido UPD1 de Mercado Central Ltda — o ERP alterou Observações de “" +
                                         kNotasVendedor.toStdString() + "” para “" +
                                         kObservacoes.toStdString() +
                                         "”. O pedido mostra os valores do ERP.");
    EXPECT_TRUE(chips(id).contains("Alterado via ERP"));
    EXPECT_TRUE(nomeiaAlteracao(r)) << r.mensagem.toStdString();

    // Nothing goes again: the seller changed nothing since.
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0);
}

// The ERP's copy comes without its list of items (the server gives its header alone): the order takes
// the header and keeps its items, and the values the ERP changed in the header are told all the same,
// by the one detector every path uses; nothing of the items is told.
TEST_F(SyncPedidoAlteradoNoErp, ACopyWithoutItsItemsIsToldByItsHeader) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("CAB1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("CAB1"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    QJsonObject cabecalho = *pedidos.record(servidor);
    cabecalho.remove("itens");
    cabecalho["observacoes"] = kNotasVendedor;
    cabecalho["updatedAt"] = depois();
    pedidos.replace(servidor, cabecalho);
    const std::string notas =
        "Observações de “" + kObservacoes.toStdString() + "” para “" + kNotasVendedor.toStdString() + "”";
    {
        // What the detector tells of that copy, before any run takes it.
        SyncPedidosRegistro::Consultas consultas(db);
        const SyncPedidosDesfecho::AlteracoesDoErp a = SyncPedidosDesfecho::alteracoesDoErp(
            consultas, *db.getPedido(id), db.getPedidoItensByPedido(id), cabecalho, rig.clock);
        EXPECT_EQ(ValorAlterado::palavras(a.novas).toStdString(), notas);
        EXPECT_EQ(
            ValorAlterado::palavras(ValorAlterado::ler(a.texto, ValorAlterado::Quem::erp)).toStdString(),
            notas);
    }

    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.observacoes, kNotasVendedor) << "the order took the header";
    EXPECT_EQ(db.getPedidoItensByPedido(id).size(), 2) << "and kept its items";
    EXPECT_EQ(alteracoesNoAviso(id), "Pedido CAB1 de Mercado Central Ltda — o ERP alterou " + notas +
                                         ". O pedido mostra os valores do ERP.");
    EXPECT_TRUE(chips(id).contains("Alterado via ERP"));
    EXPECT_TRUE(nomeiaAlteracao(r)) << r.mensagem.toStdString();
    EXPECT_EQ(escritasDoPedido(), 0);
}

// The office's own value keyed into the copy as the seller saved it is no change of the ERP's: a
// change the ERP took as the seller saved it tells nothing.
TEST_F(SyncPedidoAlteradoNoErp, TheSellersOwnValueInTheCopyIsNoChangeOfTheErps) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("SEL1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("SEL1"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    alterar(id, 3, kNotasVendedor);
    rig.clock.advanceSecs(60);
    rodarPedidos(); // the update, which the ERP queues again
    digitarNoErp(servidor);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(db.getPedido(id)->status, "sincronizado");
    EXPECT_EQ(alteracoesNoAviso(id), "");
    EXPECT_FALSE(chips(id).contains("Alterado via ERP"));
}

} // namespace
