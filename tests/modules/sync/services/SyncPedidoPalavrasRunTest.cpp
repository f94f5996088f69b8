// What the seller reads of a sent order when the server's copy cannot be read, is not found or
// cannot be looked up, at run level against the fake ERP, and what the run's own message names:
// - a copy whose items this computer cannot read is an answer the next run will not change, never
//   a failure on the way the next run mends;
// - while the look-ups fail, an order that only waits for the ERP is still told as waiting, and the
//   run is incomplete;
// - an order the ERP numbered whose copy a look-up or a read-back does not bring is told by its
//   number, never as one without a number;
// - the run's message names the waits and the office's values a change replaced, as the notice's
//   title does, also in a run that is not clean.

#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;

// Which part of the order step meets the order first: the download (whole step), or the upload.
enum class Caminho { etapaInteira, soEnvio };

std::string nomeDoCaminho(const testing::TestParamInfo<Caminho> &info) {
    return info.param == Caminho::etapaInteira ? "WholeOrderStep" : "UploadAlone";
}

class SyncPedidoPalavras : public SyncPedidoEnviadoRun, public testing::WithParamInterface<Caminho> {
public:
    SyncResult rodar() {
        rig.clock.advanceSecs(60);
        return GetParam() == Caminho::etapaInteira ? rodarPedidos() : rodarPedidosSemDownload();
    }
    // The record the run names of the order, as a line of the notice; "" when it names none.
    static std::string nomeado(const SyncResult &r, qint64 id) {
        for (const RegistroRecusado &x : r.recusas)
            if (x.pedidoNomeado == id && !x.espera())
                return RegistroRecusado::linha(x).toStdString();
        for (const RegistroRecusado &x : r.recusas)
            if (x.pedidoNomeado == id)
                return RegistroRecusado::linha(x).toStdString();
        return {};
    }
    // The seller's change: the first item's quantity.
    void mudar(qint64 id, double quantidade) {
        alterarCom(id, [&](OrderFormController &form) { mudarQuantidade(form, quantidade); });
    }
    // Words that promise the next run what it will not do, or tell a failure on the way.
    static bool prometeAProxima(const std::string &linha) {
        return linha.find("próxima sincronização") != std::string::npos ||
               linha.find("falha na comunicação") != std::string::npos;
    }
};

// An item of the ERP's copy in a form this computer cannot read.
struct ItemIlegivel {
    const char *nome;
    const char *chave;
    QJsonValue valor;
    const char *leitura; // the reader's words
};
const ItemIlegivel kIlegiveis[] = {
    {"QuantityAsText", "quantidade", "2", "Item do pedido com \"quantidade\" que não é número"},
    {"FractionalProductId", "idProduto", 900.5, "Item do pedido com \"idProduto\" que não é inteiro"},
};

class SyncPedidoCopiaIlegivel : public SyncPedidoEnviadoRun,
                                public testing::WithParamInterface<std::tuple<Caminho, int>> {
public:
    SyncResult rodar() {
        rig.clock.advanceSecs(60);
        return std::get<0>(GetParam()) == Caminho::etapaInteira ? rodarPedidos() : rodarPedidosSemDownload();
    }
};

// The ERP's copy of an order the seller changed holds an item this computer cannot read (a
// quantity given as text, a product id with a fraction). Nothing of it can be judged or merged: the
// change is not sent, the order keeps the seller's values and its mark, and it is told as an answer
// the next run will not change, for the office, in the run and in the notice alike; the next run
// meets the same copy and says the same.
TEST_P(SyncPedidoCopiaIlegivel, AnUnreadableCopyIsToldAsAnAnswerTheNextRunWillNotChange) {
    const ItemIlegivel &caso = kIlegiveis[std::get<1>(GetParam())];
    const QString codigo = QStringLiteral("ILG1");
    const qint64 id = tomadoPeloErp(codigo);
    const qint64 servidor = this->servidor(codigo);
    QJsonArray itens = copiaInteira(servidor).value("itens").toArray();
    QJsonObject item = itens.first().toObject();
    item[caso.chave] = caso.valor;
    itens[0] = item;
    pedidos.change(servidor, {{"itens", itens}, {"updatedAt", depois()}});
    alterarCom(id, [](OrderFormController &form) { mudarQuantidade(form, 3); });

    // What this computer found, in its own words, never as the server's.
    const std::string linha =
        "Pedido ILG1 de Mercado Central Ltda — o aplicativo não consegue ler a cópia do "
        "pedido no servidor (" +
        std::string(caso.leitura) +
        "): nada dela chega a este computador, e nada do que foi salvo aqui é enviado por "
        "cima dela. Sincronizar de novo não muda isso: resolva com o escritório.";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const SyncResult r = rodar();
        EXPECT_EQ(escritasDoPedido(), 0) << "nothing of an unreadable copy is merged over";
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(quantidadeDoPrimeiro(id), 3) << "the seller's values stay";
        EXPECT_TRUE(p.alteradoAposEnvio) << "the change is still to go";
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::copiaIlegivel);
        EXPECT_EQ(linhaDoPedido(id), linha) << "the notice";
        EXPECT_FALSE(RegistroRecusado::detalhe(*db.getRegistroDoPedido(id))) << "no words of the server's";
        EXPECT_FALSE(SyncPedidoPalavras::prometeAProxima(linhaDoPedido(id)));
        EXPECT_EQ(SyncPedidoPalavras::nomeado(r, id), linha) << "the run names it as the notice does";
        EXPECT_TRUE(r.incompletos.isEmpty()) << "nothing the next run mends";
        EXPECT_FALSE(r.sucesso);
        EXPECT_EQ(r.mensagem, "Sincronização com pendências.");
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, SyncPedidoCopiaIlegivel,
                         testing::Combine(testing::Values(Caminho::etapaInteira, Caminho::soEnvio),
                                          testing::Values(0, 1)),
                         [](const testing::TestParamInfo<std::tuple<Caminho, int>> &info) {
                             return std::string(kIlegiveis[std::get<1>(info.param)].nome) + "_" +
                                    (std::get<0>(info.param) == Caminho::etapaInteira ? "WholeOrderStep"
                                                                                      : "UploadAlone");
                         });

using SyncPedidoBuscaFalha = SyncPedidoPalavras;

// While every look-up by the order's code fails on the way, an order that only waits for the ERP
// (held by the server before the ERP took it in, or taken in with another total) had nothing to
// send: it stays as it waited, told as waiting, never as a failure the next run sends; the run is
// incomplete all the same. A held order the seller changed since had its change to send: that one
// did not go, and is told so. Once the look-ups answer, only the change goes.
TEST_P(SyncPedidoBuscaFalha, AnOrderThatOnlyWaitsIsStillToldAsWaiting) {
    const qint64 retido = pedidoDeDoisItens(QStringLiteral("RET1"));
    const qint64 paridade = pedidoDeDoisItens(QStringLiteral("PAR1"));
    const qint64 alterado = pedidoDeDoisItens(QStringLiteral("ALT1"));
    rodarPedidos();
    // The ERP takes PAR1 in with another total, and no later change time than the run that sent it.
    pedidos.confirm(servidor(QStringLiteral("PAR1")), 60.00);
    rodarPedidos();
    mudar(alterado, 3);
    const Pedido retidoAntes = *db.getPedido(retido);
    const Pedido paridadeAntes = *db.getPedido(paridade);
    ASSERT_EQ(retidoAntes.tipoMotivo(), TipoMotivo::aguardaErp);
    ASSERT_EQ(paridadeAntes.tipoMotivo(), TipoMotivo::aguardaParidade);
    const std::string linhaParidade =
        "Pedido PAR1 de Mercado Central Ltda — o ERP tem o pedido com outro total: “Aguardando paridade com "
        "Hadrel: TN R$ 54.55 x Hadrel R$ 60.00”. O pedido fica como foi enviado até os totais conferirem; se "
        "continuar assim, resolva com o escritório.";
    ASSERT_EQ(linhaDoPedido(paridade), linhaParidade);

    pedidos.setLookUps(FakeErpPedidos::LookUp::fails);
    const SyncResult r = rodar();
    EXPECT_EQ(escritasDoPedido(), 0);
    const struct {
        const char *nome;
        qint64 id;
        Pedido antes;
        std::string linha;
    } esperas[] = {
        {"held by the server", retido, retidoAntes, linhaAguarda(QStringLiteral("RET1")).toStdString()},
        {"taken in with another total", paridade, paridadeAntes, linhaParidade},
    };
    for (const auto &e : esperas) {
        SCOPED_TRACE(e.nome);
        const Pedido p = *db.getPedido(e.id);
        EXPECT_EQ(p.status, "enviado");
        EXPECT_EQ(p.tipoMotivo(), e.antes.tipoMotivo()) << "still waiting";
        EXPECT_EQ(p.erroEnvio, e.antes.erroEnvio) << "with its reason";
        EXPECT_EQ(linhaDoPedido(e.id), e.linha) << "the notice";
        EXPECT_FALSE(prometeAProxima(linhaDoPedido(e.id)));
        EXPECT_EQ(nomeado(r, e.id), e.linha) << "the run names it as waiting";
    }
    // The change saved on a held order did not go: that is a failure on the way.
    EXPECT_EQ(db.getPedido(alterado)->tipoMotivo(), TipoMotivo::falha);
    EXPECT_EQ(
        linhaDoPedido(alterado),
        "Pedido ALT1 de Mercado Central Ltda — não enviado por falha na comunicação (Erro interno). Será "
        "enviado na próxima sincronização.");
    EXPECT_EQ(r.incompletos, QStringList{"Envio de pedidos"}) << "the look-ups failed on the way";
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.mensagem, "Sincronização incompleta: Envio de pedidos. 2 pedidos aguardam o ERP.");

    pedidos.setLookUps(FakeErpPedidos::LookUp::fromTheStore);
    const SyncResult depois = rodar();
    EXPECT_EQ(pedidosEscritos("PUT"), 1) << "only the change goes";
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    EXPECT_EQ(linhaDoPedido(retido), linhaAguarda(QStringLiteral("RET1")).toStdString());
    EXPECT_EQ(linhaDoPedido(paridade), linhaParidade);
    EXPECT_TRUE(depois.incompletos.isEmpty()) << depois.mensagem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoBuscaFalha,
                         testing::Values(Caminho::etapaInteira, Caminho::soEnvio), nomeDoCaminho);

using SyncPedidoNumerado = SyncPedidoPalavras;

// An order the ERP numbered (PV<n>) that waits again, its change taken by the server: a later
// change goes, and its read-back is lost on the way. The order waits, told by its ERP number with
// a change the ERP has not taken, never as an order without a number.
TEST_P(SyncPedidoNumerado, ALostReadBackTellsTheOrderByItsErpNumber) {
    const qint64 id = tomadoPeloErp(QStringLiteral("NUM1"));
    const QString numero = db.getPedido(id)->codPedVendaHadrel.value_or("");
    ASSERT_FALSE(numero.isEmpty());
    const QString motivo =
        "Pedido " + numero + " no ERP, com uma alteração recebida pelo servidor que o ERP ainda não tomou.";
    mudar(id, 3);
    rodar();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    ASSERT_EQ(db.getPedido(id)->erroEnvio, motivo) << "the copy waits again, with the change";

    mudar(id, 4);
    pedidos.failReadAfterNextUpdate();
    rodar();
    EXPECT_EQ(pedidosEscritos("PUT"), 1);
    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_EQ(p.erroEnvio, motivo);
    EXPECT_FALSE(p.erroEnvio->contains("sem número"));
    EXPECT_EQ(p.codPedVendaHadrel, numero);
    // Numbered, it is told that its change waits, never that it waits to be taken in.
    EXPECT_EQ(linhaDoPedido(id), linhaAlteracaoAguarda(QStringLiteral("NUM1")).toStdString());
}

// An order the ERP numbered PV000006 (its ERP id not the server's own) whose look-ups come back
// empty: its read by the ERP id finds nothing, and the server refuses its create as a duplicate of
// its code. The server holds it: the order waits, told by its ERP number, and the run is
// incomplete; never a second copy. An order that waited already keeps its reason.
TEST_P(SyncPedidoNumerado, AnEmptyLookUpTellsTheOrderByItsErpNumber) {
    const qint64 alterado = pedidoDeDoisItens(QStringLiteral("NUM2"));
    const qint64 aguardando = pedidoDeDoisItens(QStringLiteral("NUM3"));
    rodarPedidos();
    int erp = 9005;
    for (const QString &codigo : {QStringLiteral("NUM2"), QStringLiteral("NUM3")}) {
        ++erp;
        pedidos.confirm(servidor(codigo), 54.55);
        pedidos.change(servidor(codigo),
                       {{"idPedVendaHadrel", erp},
                        {"codPedVendaHadrel", QStringLiteral("PV%1").arg(erp - 9000, 6, 10, QChar('0'))},
                        {"updatedAt", depois()}});
    }
    rodarPedidos();
    ASSERT_EQ(db.getPedido(alterado)->codPedVendaHadrel, "PV000006");
    // NUM3's copy waits again with a change of the seller's the server took.
    mudar(aguardando, 3);
    rodarPedidos();
    const Pedido aguardandoAntes = *db.getPedido(aguardando);
    ASSERT_EQ(aguardandoAntes.erroEnvio,
              "Pedido PV000007 no ERP, com uma alteração recebida pelo servidor que o ERP ainda não tomou.");
    mudar(alterado, 3);

    pedidos.setLookUps(FakeErpPedidos::LookUp::findsNothing);
    const SyncResult r = rodar();
    EXPECT_EQ(pedidos.recordsWithCode(QStringLiteral("NUM2")).size(), 1) << "never a second copy";
    EXPECT_EQ(pedidos.recordsWithCode(QStringLiteral("NUM3")).size(), 1);
    const Pedido p = *db.getPedido(alterado);
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_EQ(p.erroEnvio, "Pedido PV000006 no ERP, já recebido pelo servidor.");
    EXPECT_EQ(p.codPedVendaHadrel, "PV000006");
    const Pedido a = *db.getPedido(aguardando);
    EXPECT_EQ(a.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_EQ(a.erroEnvio, aguardandoAntes.erroEnvio) << "it waited already";
    for (const qint64 id : {alterado, aguardando}) {
        EXPECT_FALSE(db.getPedido(id)->erroEnvio->contains("sem número"));
        EXPECT_FALSE(nomeado(r, id).empty());
    }
    EXPECT_EQ(r.incompletos, QStringList{"Envio de pedidos"}) << "the copies were not found";
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoNumerado,
                         testing::Values(Caminho::etapaInteira, Caminho::soEnvio), nomeDoCaminho);

// Another order of the run that did not go: the server refused it, or it failed on the way.
struct OutroPedido {
    const char *nome;
    FakeErpServer::Refusal recusa;
    const char *mensagem;
};
const OutroPedido kOutros[] = {
    {"AnotherOrderRefused", FakeErpServer::Refusal::status400,
     "Sincronização com recusas. O servidor recusou 1 registro (Envio de pedidos: 1). Um pedido aguarda o "
     "ERP; uma alteração do escritório foi substituída pela sua."},
    {"AnotherOrderFailedOnTheWay", FakeErpServer::Refusal::status500,
     "Sincronização incompleta: Envio de pedidos. Um pedido aguarda o ERP; uma alteração do escritório foi "
     "substituída pela sua."},
};

class SyncPedidoMensagem : public SyncPedidoEnviadoRun,
                           public testing::WithParamInterface<std::tuple<Caminho, int>> {
public:
    SyncResult rodar() {
        rig.clock.advanceSecs(60);
        return std::get<0>(GetParam()) == Caminho::etapaInteira ? rodarPedidos() : rodarPedidosSemDownload();
    }
};

// The seller's change replaced the office's notes, and another order of the same run did not go:
// the run is not clean, and its message names what the notice names besides the count, the order
// that waits (numbered by the ERP, its change waits for the ERP) and the office's value the change
// replaced included, as a clean run's message does.
TEST_P(SyncPedidoMensagem, TheRunsMessageNamesTheOfficesReplacedValue) {
    const OutroPedido &caso = kOutros[std::get<1>(GetParam())];
    const QString notasEscritorio = QStringLiteral("ESCRITÓRIO: cliente pediu entrega só na sexta");
    const QString notasVendedor = QStringLiteral("Vendedor: entregar na segunda cedo");
    const qint64 id = tomadoPeloErp(QStringLiteral("ESC1"));
    pedidos.change(servidor(QStringLiteral("ESC1")),
                   {{"observacoes", notasEscritorio}, {"updatedAt", depois()}});
    alterar(id, 2, notasVendedor);
    pedido(QStringLiteral("OUT1"));
    pedidos.refuseNext("POST", caso.recusa, kMotivo);

    const SyncResult r = rodar();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("observacoes"), notasVendedor);
    const std::string aviso = "Pedido ESC1 de Mercado Central Ltda — o escritório tinha alterado Observações "
                              "para “" +
                              notasEscritorio.toStdString() + "”; foi enviada a sua alteração.";
    EXPECT_TRUE(std::ranges::any_of(r.recusas, [&](const RegistroRecusado &x) {
        return x.situacao == RegistroRecusado::Situacao::escritorioSubstituido &&
               RegistroRecusado::linha(x, RegistroRecusado::Extensao::inteira).toStdString() == aviso;
    })) << "the run names the order as the notice does";
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.mensagem, caso.mensagem);
}

INSTANTIATE_TEST_SUITE_P(Casos, SyncPedidoMensagem,
                         testing::Combine(testing::Values(Caminho::etapaInteira, Caminho::soEnvio),
                                          testing::Values(0, 1)),
                         [](const testing::TestParamInfo<std::tuple<Caminho, int>> &info) {
                             return std::string(kOutros[std::get<1>(info.param)].nome) + "_" +
                                    (std::get<0>(info.param) == Caminho::etapaInteira ? "WholeOrderStep"
                                                                                      : "UploadAlone");
                         });

} // namespace
