// What the seller did to an order stands through the order form and the next run, at run level
// against the fake ERP: a cancellation made here goes as a cancellation whatever is saved meanwhile,
// and an order whose client the office moved keeps the office's client through the seller's save,
// whether this computer shows that client for another store or lacked it until the run brought it.

#include "modules/order/PedidoLista.h"
#include "support/QtTestPrinters.h"
#include "support/erp/FakeErpClientes.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace uploadsrun;
using Verificacao = OrderFormController::Verificacao;

class SyncPedidoAcaoDoVendedor : public SyncPedidoEnviadoRun {
public:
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
    // A client the server knows and this computer does not have at all.
    void clienteSoNoServidor() {
        QJsonObject cliente = fakeerp::cliente(7);
        cliente["idPessoaHadrel"] = kPessoaSoNoServidor;
        pedidos.addCliente(cliente);
    }
    static constexpr qint64 kPessoaSoNoServidor = 7999;
    static constexpr auto kNomeSoNoServidor = "Cliente 00007 Ltda";
    // Every record of the order the notice and the card's "Ver aviso" read, with its detail.
    std::string avisosDoPedido(qint64 id) {
        QStringList linhas;
        for (const RegistroRecusado &r : db.getRegistrosDoPedido(id))
            linhas << RegistroRecusado::comDetalhe(r);
        return linhas.join('\n').toStdString();
    }
    // The order's client here, by its person id; 0 when this computer has no such client.
    qint64 clienteLocal(qint64 pessoa) {
        const std::optional<Cliente> c = db.getClienteByIdPessoa(pessoa);
        return c && c->id ? *c->id : 0;
    }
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
    // The guarded write, asked all the same, and the finalisation after it: each refused.
    const QString recusa = QString::fromUtf8("este pedido foi cancelado neste computador; o cancelamento vai "
                                             "para o Hadrel na próxima sincronização.");
    EXPECT_EQ(form->salvarPedido(), std::nullopt) << "the write is refused";
    EXPECT_EQ(mensagens.last(), "Pedido não salvo: " + recusa);
    EXPECT_FALSE(form->finalizarPedidoSalvo(id));
    EXPECT_EQ(mensagens.last(), "Pedido não finalizado: " + recusa);
    EXPECT_TRUE(mensagens.filter(QStringLiteral("sucesso")).isEmpty()) << mensagens.join('\n').toStdString();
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
    pedidos.addCliente(fakeerp::cliente(9)); // another client: the server knows none with 7999
    pedidos.change(servidor, {{"idCliente", 7999}, {"updatedAt", depois()}});

    rig.clock.advanceSecs(60);
    const SyncResult run = rodarPedidos();
    EXPECT_TRUE(run.incompletos.isEmpty()) << run.incompletos.join('\n').toStdString();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(db.getPedido(id)->idCliente, seed.cliente2);
    EXPECT_EQ(avisoDoEscritorio(), "Pedido CLI2 de Padaria Sol — o escritório tinha alterado Cliente para "
                                   "“o cliente 7999 do ERP”; foi enviada a sua alteração.");
}

// The office moves the server's copy to a client this computer does not have at all; the server
// knows it. The run brings that client and the order takes it, told as the ERP's change. The seller
// opens the order: the client is the office's, as the ERP's, and a quantity saves with it. The next
// run's update carries the office's client, and the server holds it with the seller's quantity.
TEST_F(SyncPedidoAcaoDoVendedor, AClientThisComputerLackedIsBroughtAndStaysThroughTheSellersSave) {
    const qint64 id = pedidoTomado(QStringLiteral("CLI3"));
    const qint64 servidor = this->servidor(QStringLiteral("CLI3"));
    clienteSoNoServidor();
    pedidos.change(servidor, {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});
    const SyncResult tomada = rodarPedidos();
    EXPECT_TRUE(tomada.incompletos.isEmpty()) << tomada.incompletos.join('\n').toStdString();
    const qint64 doEscritorio = clienteLocal(kPessoaSoNoServidor);
    ASSERT_NE(doEscritorio, 0) << "the run brought the office's client";
    EXPECT_EQ(db.getCliente(doEscritorio)->razaoSocial, kNomeSoNoServidor);
    const Pedido tomado = *db.getPedido(id);
    EXPECT_EQ(tomado.idCliente, doEscritorio) << "the order took it";
    EXPECT_EQ(tomado.idPessoaCliente, kPessoaSoNoServidor);
    EXPECT_FALSE(tomado.tipoMotivo()) << "nothing waits for the client";
    EXPECT_EQ(linhaDoPedido(id),
              "Pedido CLI3 de Cliente 00007 Ltda — o ERP alterou Cliente de “Mercado "
              "Central Ltda” para “Cliente 00007 Ltda”. O pedido mostra os valores do ERP.");
    EXPECT_EQ(pedidosEscritos("PUT"), 0) << "taking the copy sends nothing";

    const auto form = abrir(id);
    ASSERT_TRUE(form->clienteSelecionado());
    EXPECT_EQ(form->clienteSelecionado()->id, doEscritorio);
    EXPECT_TRUE(form->clienteDoErp());
    EXPECT_TRUE(mensagens.filter(QStringLiteral("selecione um novo cliente")).isEmpty())
        << mensagens.join('\n').toStdString();
    SyncPedidoAlteradoRun::mudarQuantidade(*form, 3);
    ASSERT_EQ(form->verificarAntesDeSalvar(), Verificacao::ok) << mensagens.join('\n').toStdString();
    ASSERT_TRUE(form->salvarPedido()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(db.getPedido(id)->idCliente, doEscritorio);
    EXPECT_EQ(db.getPedido(id)->idPessoaCliente, kPessoaSoNoServidor);

    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("idClienteHadrel").toInteger(), kPessoaSoNoServidor)
        << "the update carries it";
    EXPECT_EQ(pedidos.record(servidor)->value("idCliente").toInteger(), kPessoaSoNoServidor)
        << "what the server holds";
    EXPECT_EQ(copia(QStringLiteral("CLI3")).first, 3);
    EXPECT_EQ(db.getPedido(id)->idCliente, doEscritorio);
    EXPECT_EQ(avisoDoEscritorio(), "") << "nothing of the office's was replaced";
    EXPECT_EQ(rig.erp.appRequests("clientes/dados-completos-batch").size(), 0) << "the client is asked once";

    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT"), 0) << "nothing goes again";
}

// The seller saved a quantity; the office then moved the copy to a client this computer lacks. The
// run judging the seller's change brings the client first: the update goes with the seller's
// quantity and the office's client, and the order here reads both, the client told as the ERP's.
// Each path that meets the copy does so alone: the download, and the upload without it.
class SyncPedidoClienteSoNoServidor : public SyncPedidoAcaoDoVendedor,
                                      public testing::WithParamInterface<bool> {};

TEST_P(SyncPedidoClienteSoNoServidor, ASellersChangeGoesWithTheClientTheOfficeSetThatThisComputerLacked) {
    const bool comDownload = GetParam();
    const qint64 id = pedidoTomado(QStringLiteral("CLI4"));
    const qint64 servidor = this->servidor(QStringLiteral("CLI4"));
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    clienteSoNoServidor();
    pedidos.change(servidor, {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});

    rig.clock.advanceSecs(60);
    const SyncResult run = comDownload ? rodarPedidos() : rodarPedidosSemDownload();
    EXPECT_TRUE(run.incompletos.isEmpty()) << run.incompletos.join('\n').toStdString();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("idClienteHadrel").toInteger(), kPessoaSoNoServidor);
    EXPECT_EQ(pedidos.record(servidor)->value("idCliente").toInteger(), kPessoaSoNoServidor);
    EXPECT_EQ(copia(QStringLiteral("CLI4")).first, 3);
    const Pedido depois = *db.getPedido(id);
    EXPECT_EQ(depois.idCliente, clienteLocal(kPessoaSoNoServidor));
    EXPECT_FALSE(depois.alteracaoPorEnviar());
    EXPECT_EQ(quantidadeDoPrimeiro(id), 3);
    EXPECT_EQ(avisoDoEscritorio(), "");
    EXPECT_NE(avisosDoPedido(id).find("o ERP alterou Cliente de “Mercado Central Ltda” para “Cliente 00007 "
                                      "Ltda”"),
              std::string::npos)
        << "the office's client is told: " << avisosDoPedido(id);
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoClienteSoNoServidor, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "ThroughTheDownload" : "ThroughTheUploadAlone");
                         });

// The server answers without the office's client (it knows no such client): the seller's change
// waits with the order's line naming the client, nothing goes, and the run ends.
TEST_F(SyncPedidoAcaoDoVendedor, AClientTheServerDoesNotKnowHoldsTheChangeAndTheRunEnds) {
    const qint64 id = pedidoTomado(QStringLiteral("CLI6"));
    const qint64 servidor = this->servidor(QStringLiteral("CLI6"));
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    pedidos.addCliente(fakeerp::cliente(9)); // another client: the server knows none with 7999
    pedidos.change(servidor, {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});

    rig.clock.advanceSecs(60);
    const SyncResult run = rodarPedidos();
    EXPECT_TRUE(run.incompletos.isEmpty()) << run.incompletos.join('\n').toStdString();
    EXPECT_GE(rig.erp.appRequests("clientes/dados-completos-batch").size(), 1) << "the client was asked for";
    EXPECT_EQ(pedidosEscritos("PUT"), 0) << "the seller's client does not go over the office's";
    EXPECT_EQ(clienteLocal(kPessoaSoNoServidor), 0);
    EXPECT_TRUE(db.getPedido(id)->alteracaoPorEnviar()) << "the change still waits";
    EXPECT_NE(linhaDoPedido(id).find("o cliente 7999 do ERP"), std::string::npos) << linhaDoPedido(id);
}

// The office moves an order at rest here to a client neither this computer nor the server knows, and
// nothing of the seller's waits: the order takes the copy and keeps its own client there, and waits
// for that client, in words that say so. Every run that meets it names it as the notice lists it: as
// an order that waits, never as a record not sent; the run completes, saying what it waits for.
TEST_F(SyncPedidoAcaoDoVendedor, AnOrderWaitingForAClientNobodyKnowsIsToldSoByTheRunAndTheNotice) {
    const qint64 id = pedidoTomado(QStringLiteral("CLI8"));
    const qint64 servidor = this->servidor(QStringLiteral("CLI8"));
    pedidos.addCliente(fakeerp::cliente(9)); // another client: the server knows none with 7999
    pedidos.change(servidor, {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});
    const std::string linha =
        "Pedido CLI8 de Mercado Central Ltda — o ERP indica o cliente 7999 do ERP, que "
        "este computador não tem: o pedido fica com o que já tinha nesse valor até uma "
        "sincronização trazê-lo. Nada a corrigir e nada a reenviar; se continuar, resolva "
        "com o escritório.";
    const QString mensagem =
        QStringLiteral("Sincronização concluída. Um pedido aguarda um valor do ERP que este "
                       "computador não tem: nada a corrigir e nada a reenviar.");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        rig.clock.advanceSecs(60);
        const SyncResult r = rodarPedidos();
        EXPECT_EQ(pedidosEscritos("PUT"), 0);
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.idCliente, seed.cliente1) << "the order keeps its own client";
        EXPECT_EQ(linhaDoPedido(id), linha) << "the notice";
        EXPECT_EQ(RegistroRecusado::titulo(db.getRegistrosRecusados(seed.loja, std::nullopt)).toStdString(),
                  "Um pedido aguarda um valor do ERP que este computador não tem")
            << "the notice's title: it waits, nothing was left unsent";
        EXPECT_TRUE(chips(id).contains("Aguardando valor do ERP")) << chips(id).join(", ").toStdString();
        EXPECT_TRUE(std::ranges::any_of(r.recusas, [&](const RegistroRecusado &x) {
            return x.pedidoNomeado == id && RegistroRecusado::linha(x).toStdString() == linha;
        })) << "the run names it as the notice does";
        EXPECT_TRUE(r.sucesso);
        EXPECT_EQ(r.mensagem, mensagem);
    }
}

// The office's client cannot be read on the way (the server fails): the run says it did not end,
// the seller's change waits with the order's line naming the client, and nothing goes. The next run
// brings the client and sends the change with it.
TEST_F(SyncPedidoAcaoDoVendedor, AClientThatCouldNotBeBroughtHoldsTheChangeUntilTheNextRun) {
    const qint64 id = pedidoTomado(QStringLiteral("CLI5"));
    const qint64 servidor = this->servidor(QStringLiteral("CLI5"));
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    pedidos.change(servidor, {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});
    rig.erp.appRoute("POST", "clientes/dados-completos-batch")
        .reply(FakeErpServer::failureReply(500, "X", "Falha"));

    rig.clock.advanceSecs(60);
    const SyncResult falhou = rodarPedidos();
    EXPECT_FALSE(falhou.incompletos.isEmpty()) << "the run says it did not end";
    EXPECT_EQ(pedidosEscritos("PUT"), 0) << "the seller's client does not go over the office's";
    EXPECT_EQ(clienteLocal(kPessoaSoNoServidor), 0);
    EXPECT_TRUE(db.getPedido(id)->alteracaoPorEnviar()) << "the change still waits";
    EXPECT_NE(linhaDoPedido(id).find("o cliente 7999 do ERP"), std::string::npos) << linhaDoPedido(id);

    clienteSoNoServidor(); // the server answers again
    rig.clock.advanceSecs(60);
    const SyncResult seguinte = rodarPedidos();
    EXPECT_TRUE(seguinte.incompletos.isEmpty()) << seguinte.incompletos.join('\n').toStdString();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("idClienteHadrel").toInteger(), kPessoaSoNoServidor);
    EXPECT_EQ(copia(QStringLiteral("CLI5")).first, 3);
    EXPECT_EQ(db.getPedido(id)->idCliente, clienteLocal(kPessoaSoNoServidor));
    EXPECT_FALSE(db.getPedido(id)->alteracaoPorEnviar());
}

// An order sent from here waits for the ERP; the office keys it in with a client this computer
// lacks. Each pass that meets the copy alone (the upload's look-up, the confirmation pass) brings
// that client, and the order takes the ERP's copy with it, nothing sent back.
class SyncPedidoTomadoComClienteSoNoServidor : public SyncPedidoAcaoDoVendedor,
                                               public testing::WithParamInterface<bool> {};

TEST_P(SyncPedidoTomadoComClienteSoNoServidor, TheOrderTakesTheClientTheOfficeKeyedItInWith) {
    const bool soConfirmacao = GetParam();
    const qint64 id = pedidoDeDoisItens(QStringLiteral("CLI7"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("CLI7"));
    ASSERT_NE(servidor, 0);
    clienteSoNoServidor();
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});

    rig.erp.http().clearLog();
    using O = SyncOperations;
    const SyncResult run =
        soConfirmacao
            ? syncRunResult(rig, rateLimit, syncOnly(&O::atualizarPedidosComDadosHadrel),
                            {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")})
            : rodarPedidosSemDownload();
    EXPECT_TRUE(run.incompletos.isEmpty()) << run.incompletos.join('\n').toStdString();
    const Pedido tomado = *db.getPedido(id);
    ASSERT_NE(clienteLocal(kPessoaSoNoServidor), 0) << "the pass brought the office's client";
    EXPECT_EQ(tomado.idCliente, clienteLocal(kPessoaSoNoServidor));
    EXPECT_EQ(tomado.status, "sincronizado");
    EXPECT_FALSE(tomado.tipoMotivo()) << linhaDoPedido(id);
    EXPECT_EQ(pedidosEscritos("PUT"), 0);
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoTomadoComClienteSoNoServidor, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "ThroughTheConfirmationPassAlone"
                                                        : "ThroughTheUploadsLookUp");
                         });

} // namespace
