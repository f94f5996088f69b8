// What the seller did to an order stands through the order form and the next run, at run level
// against the fake ERP: a cancellation made here goes as a cancellation whatever is saved meanwhile,
// and an order whose client the office moved keeps the office's client through the seller's save.

#include "modules/order/PedidoLista.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace uploadsrun;
using Verificacao = OrderFormController::Verificacao;

class SyncPedidoAcaoDoVendedor : public SyncPedidoEnviadoRun {
public:
    std::unique_ptr<OrderFormController> abrir(qint64 id) {
        auto form = std::make_unique<OrderFormController>(
            OrderFormController::Argumentos{.pedido = db.getPedido(id)}, appState, db, rig.clock);
        QObject::connect(form.get(), &OrderFormController::mensagem,
                         [this](const QString &texto, auto, int) { mensagens << texto; });
        form->carregarDados();
        return form;
    }
    int cancelamentos(qint64 servidor) {
        return escritas("DELETE", QStringLiteral("pedidos/%1").arg(servidor));
    }
    // A client this computer shows only for another store (branch 3), as the client download and
    // the store links leave it.
    qint64 clienteDeOutraLoja() {
        const qint64 outraLoja = seed.row("lojas", {{"nome", "Filial Norte"}, {"codigo", "3"}});
        const qint64 cliente = seed.cliente(QStringLiteral("Padaria Pão Dourado ME"),
                                            {{"id_pessoa", kPessoaOutraLoja}, {"cnpj", "98765432000110"}});
        seed.vincular(cliente, outraLoja);
        return cliente;
    }
    static constexpr qint64 kPessoaOutraLoja = 7002;
    QStringList mensagens;
};

// "Cancelar" from the order list on an order the ERP took in; the seller then opens it, changes a
// quantity and asks to save: the form refuses (the order is only looked at), and a save that still
// reaches the database, or a finalisation, keeps the cancellation. The next run sends the
// cancellation, no update, and the server holds the order cancelled; so does the order here.
TEST_F(SyncPedidoAcaoDoVendedor, ACancellationMadeHereGoesAtTheNextRunWhateverIsSavedMeanwhile) {
    const qint64 id = pedidoTomado(QStringLiteral("CAN1"));
    const qint64 servidor = this->servidor(QStringLiteral("CAN1"));
    PedidoLista::escreverStatus(db, *db.getPedido(id), QStringLiteral("cancelado"));

    const auto form = abrir(id);
    EXPECT_FALSE(form->podeEditar());
    SyncPedidoAlteradoRun::mudarQuantidade(*form, 3);
    EXPECT_EQ(form->verificarAntesDeSalvar(), Verificacao::somenteConsulta);
    ASSERT_FALSE(mensagens.isEmpty()) << "the refusal says why";
    EXPECT_EQ(mensagens.last(), "Pedido cancelado neste computador; o cancelamento vai para o Hadrel na "
                                "próxima sincronização. Apenas consulta.");
    EXPECT_FALSE(form->temAlteracoesNaoSalvas()) << "leaving asks nothing, so nothing saves on the way out";
    // The guarded write, asked all the same, and the finalisation after it.
    const std::optional<qint64> salvo = form->salvarPedido();
    if (salvo)
        EXPECT_FALSE(form->finalizarPedidoSalvo(*salvo));
    const Pedido depoisDoSave = *db.getPedido(id);
    EXPECT_EQ(depoisDoSave.status, "cancelado");
    EXPECT_FALSE(depoisDoSave.sincronizado);
    EXPECT_FALSE(depoisDoSave.alteracaoPorEnviar());

    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT"), 0) << "no update goes in place of the cancellation";
    EXPECT_EQ(cancelamentos(servidor), 1);
    EXPECT_EQ(pedidos.record(servidor)->value("status"), "cancelado") << "what the server holds";
    const Pedido depois = *db.getPedido(id);
    EXPECT_EQ(depois.status, "cancelado");
    EXPECT_TRUE(depois.sincronizado);
    EXPECT_TRUE(depois.canceladoNoErp());

    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT") + cancelamentos(servidor), 0) << "nothing goes again";
}

// The office moves the server's copy to a client this computer shows only for another store; a run
// takes it. The seller opens the order: the client is the office's, as the ERP's, without the
// "não está mais disponível" message, and a quantity saves with it. The next run's update carries
// the office's client, and the server holds it with the seller's quantity.
TEST_F(SyncPedidoAcaoDoVendedor, AClientTheOfficeMovedTheOrderToStaysThroughTheSellersSave) {
    const qint64 id = pedidoTomado(QStringLiteral("CLI1"));
    const qint64 servidor = this->servidor(QStringLiteral("CLI1"));
    const qint64 doEscritorio = clienteDeOutraLoja();
    pedidos.change(servidor, {{"idCliente", kPessoaOutraLoja}, {"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->idCliente, doEscritorio) << "the run took the office's client";

    const auto form = abrir(id);
    ASSERT_TRUE(form->clienteSelecionado());
    EXPECT_EQ(form->clienteSelecionado()->id, doEscritorio);
    EXPECT_TRUE(form->clienteDoErp());
    EXPECT_TRUE(mensagens.filter(QStringLiteral("não está mais disponível")).isEmpty())
        << mensagens.join('\n').toStdString();
    SyncPedidoAlteradoRun::mudarQuantidade(*form, 3);
    ASSERT_EQ(form->verificarAntesDeSalvar(), Verificacao::ok) << mensagens.join('\n').toStdString();
    ASSERT_TRUE(form->salvarPedido()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(db.getPedido(id)->idCliente, doEscritorio);
    EXPECT_EQ(db.getPedido(id)->idPessoaCliente, kPessoaOutraLoja);

    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("idCliente").toInteger(), kPessoaOutraLoja) << "the update carries it";
    const QJsonObject naCopia = *pedidos.record(servidor);
    EXPECT_EQ(naCopia.value("idCliente").toInteger(), kPessoaOutraLoja) << "what the server holds";
    EXPECT_EQ(copia(QStringLiteral("CLI1")).first, 3);
    EXPECT_EQ(db.getPedido(id)->idCliente, doEscritorio);
    EXPECT_EQ(avisoDoEscritorio(), "") << "nothing of the office's was replaced";
}

// Both changed the client, and the office's is one this computer lacks: the seller's choice goes,
// and the office's is told in the order's line of the notice, not replaced without a word.
TEST_F(SyncPedidoAcaoDoVendedor, AClientTheOfficeSetThatThisComputerLacksIsToldWhenTheSellersGoes) {
    const qint64 id = pedidoTomado(QStringLiteral("CLI2"));
    const qint64 servidor = this->servidor(QStringLiteral("CLI2"));
    sql("UPDATE clientes SET id_pessoa = 7003 WHERE id = ?", {seed.cliente2});
    const auto form = abrir(id);
    form->selecionarCliente(*db.getCliente(seed.cliente2));
    ASSERT_FALSE(form->formasPagamentoDisponiveis().isEmpty());
    form->selecionarFormaPagamento(form->formasPagamentoDisponiveis().first());
    ASSERT_EQ(form->verificarAntesDeSalvar(), Verificacao::ok) << mensagens.join('\n').toStdString();
    ASSERT_TRUE(form->salvarPedido()) << mensagens.join('\n').toStdString();
    pedidos.change(servidor, {{"idCliente", 7999}, {"updatedAt", depois()}});

    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(db.getPedido(id)->idCliente, seed.cliente2);
    EXPECT_EQ(avisoDoEscritorio(), "Pedido CLI2 de Padaria Sol — o escritório tinha alterado Cliente para "
                                   "“o cliente 7999 do ERP”; foi enviada a sua alteração.");
}

} // namespace
