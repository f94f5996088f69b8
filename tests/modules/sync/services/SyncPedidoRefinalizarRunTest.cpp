// "Re-finalizar" at run level against the fake ERP: the next run compares the order with the ERP's
// copy and sends only what the copy lacks of what the seller saved here. A copy that holds the
// order, or that the office changed since, gets no request at all: the ERP keeps the order as it
// took it in (never back in its queue), and the order reads the ERP's copy. A copy that lacks a
// value the seller saved gets one update, carrying it.

#include "modules/order/PedidoLista.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace uploadsrun;

const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: entregar só na sexta");

// Which part of the order step meets the re-finalised order first: the download (whole step), or
// the upload alone.
enum class Caminho { etapaInteira, soEnvio };

class SyncPedidoRefinalizar : public SyncPedidoEnviadoRun, public testing::WithParamInterface<Caminho> {
public:
    SyncResult rodar() {
        rig.clock.advanceSecs(60);
        return GetParam() == Caminho::etapaInteira ? rodarPedidos() : rodarPedidosSemDownload();
    }

    // The seller's "Sim, Re-finalizar" on the order as the list loaded it.
    void refinalizar(qint64 id) {
        PedidoLista::refinalizar(db, *db.getPedido(id));
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, "finalizado");
        EXPECT_TRUE(p.alteradoAposEnvio) << "to be judged against the copy at the next run";
    }

    // The office edits the copy in the ERP after it took it in, later than anything before.
    void editarNoErp(qint64 servidor, const std::function<void(QJsonObject &)> &edicao) {
        QJsonObject c = copiaInteira(servidor);
        edicao(c);
        double subtotal = 0;
        for (const QJsonValue &v : c.value("itens").toArray())
            subtotal += v.toObject().value("valorTotal").toDouble();
        c["subtotal"] = subtotal;
        c["valorTotal"] = subtotal + c.value("frete").toDouble();
        c["updatedAt"] = depois();
        pedidos.change(servidor, c);
    }

    // The notice's lines but those that tell what the ERP changed (told until read).
    std::string avisoAlemDoErp() {
        QStringList linhas;
        for (const RegistroRecusado &x : db.getRegistrosRecusados(seed.loja, std::nullopt))
            if (x.situacao != RegistroRecusado::Situacao::alteradoNoErp)
                linhas << RegistroRecusado::linha(x);
        return linhas.join('\n').toStdString();
    }

    // The order here settled on the ERP's copy: synchronised, nothing left to send, and nothing to
    // tell but what the ERP changed.
    void esperaEmRepouso(qint64 id, const SyncResult &r) {
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, "sincronizado");
        EXPECT_TRUE(p.sincronizado);
        EXPECT_FALSE(p.alteradoAposEnvio) << "the mark ends";
        EXPECT_FALSE(p.tipoMotivo()) << p.erroEnvio.value_or("").toStdString();
        EXPECT_EQ(avisoAlemDoErp(), "") << "nothing to tell";
        EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    }
};

// The copy holds the order as it is here: the run sends nothing, the ERP keeps the order as it took
// it in, and the order is synchronised as before.
TEST_P(SyncPedidoRefinalizar, OverACopyThatHoldsTheOrderNothingIsSent) {
    const qint64 id = tomadoPeloErp(QStringLiteral("REF1"));
    const qint64 servidor = this->servidor(QStringLiteral("REF1"));
    const QJsonObject antes = copiaInteira(servidor);
    refinalizar(id);

    const SyncResult r = rodar();
    EXPECT_EQ(escritasDoPedido(), 0) << "no request that carries nothing";
    EXPECT_EQ(copiaInteira(servidor), antes) << "the ERP's copy as it was";
    EXPECT_EQ(copiaInteira(servidor).value("syncStatus"), "synced") << "never back in the ERP's queue";
    esperaEmRepouso(id, r);
    EXPECT_EQ(local(id), std::make_pair(2.0, kObservacoes));

    rodar();
    EXPECT_EQ(escritasDoPedido(), 0) << "nor at the run after";
}

// The office changed the copy after the ERP took it in (the notes, the payment condition, an
// item's quantity, an item removed), and the seller re-finalises before any run brought the edit:
// nothing of the seller's is missing from the copy, so nothing is sent; the ERP's copy stays taken
// in, unchanged, and the order reads it, the office's edit and total included.
TEST_P(SyncPedidoRefinalizar, OverACopyTheOfficeChangedNothingIsSentAndTheOrderReadsTheCopy) {
    struct Caso {
        const char *nome;
        std::function<void(QJsonObject &)> edicao;
    };
    const auto comItens = [](QJsonObject &c, const std::function<bool(QJsonObject &)> &mantem) {
        QJsonArray itens;
        for (const QJsonValue &v : c.value("itens").toArray()) {
            QJsonObject item = v.toObject();
            if (mantem(item))
                itens.append(item);
        }
        c["itens"] = itens;
    };
    const Caso casos[] = {
        {"notes", [](QJsonObject &c) { c["observacoes"] = kNotasEscritorio; }},
        {"payment condition", [](QJsonObject &c) { c["idCondicaoPagamento"] = 10; }},
        {"quantity",
         [&](QJsonObject &c) {
             comItens(c, [](QJsonObject &item) {
                 if (item.value("idProdutoHadrel").toInteger() == 900) {
                     item["quantidade"] = 5;
                     item["valorTotal"] = 129.5;
                 }
                 return true;
             });
         }},
        {"item removed",
         [&](QJsonObject &c) {
             comItens(
                 c, [](QJsonObject &item) { return item.value("idProdutoHadrel").toInteger() != kErpCaixa; });
         }},
    };
    int n = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QStringLiteral("ESC%1").arg(++n);
        const qint64 id = tomadoPeloErp(codigo);
        const qint64 servidor = this->servidor(codigo);
        editarNoErp(servidor, caso.edicao);
        const QJsonObject editada = copiaInteira(servidor);
        refinalizar(id);

        const SyncResult r = rodar();
        EXPECT_EQ(escritasDoPedido(), 0) << "no request that carries nothing of the seller's";
        EXPECT_EQ(copiaInteira(servidor), editada) << "the ERP's state unchanged";
        EXPECT_EQ(copiaInteira(servidor).value("syncStatus"), "synced") << "never back in the ERP's queue";
        // The order reads the ERP's copy.
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.observacoes, editada.value("observacoes").toString());
        EXPECT_EQ(p.idCondicao, editada.value("idCondicaoPagamento").toInteger() == 10 ? seed.condicao3060
                                                                                       : seed.condicaoVista);
        EXPECT_DOUBLE_EQ(p.valorTotal, editada.value("valorTotal").toDouble());
        EXPECT_EQ(db.getPedidoItensByPedido(id).size(), editada.value("itens").toArray().size());
        EXPECT_DOUBLE_EQ(quantidadeDoPrimeiro(id),
                         editada.value("itens").toArray().first().toObject().value("quantidade").toDouble());
        EXPECT_TRUE(chips(id).contains("Alterado via ERP"))
            << "the office's edit is told as the ERP's change";
        esperaEmRepouso(id, r);

        rodar();
        EXPECT_EQ(escritasDoPedido(), 0) << "nor at the run after";
    }
}

// The same once a run brought the office's edit to the order first: the order holds the copy, and
// re-finalising it sends nothing.
TEST_P(SyncPedidoRefinalizar, OverAnOfficeEditTheOrderTookNothingIsSent) {
    const qint64 id = tomadoPeloErp(QStringLiteral("ESC9"));
    const qint64 servidor = this->servidor(QStringLiteral("ESC9"));
    editarNoErp(servidor, [](QJsonObject &c) { c["observacoes"] = kNotasEscritorio; });
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->observacoes, kNotasEscritorio);
    const QJsonObject editada = copiaInteira(servidor);
    refinalizar(id);

    const SyncResult r = rodar();
    EXPECT_EQ(escritasDoPedido(), 0);
    EXPECT_EQ(copiaInteira(servidor), editada);
    EXPECT_EQ(db.getPedido(id)->observacoes, kNotasEscritorio);
    esperaEmRepouso(id, r);
}

// The ERP rewrote its copy keeping no notes at all (it holds no value of them): the copy lacks what
// the seller saved here. Left alone, the order keeps its notes and nothing goes; re-finalised, one
// update carries the order as saved here, notes included, and the run after sends nothing.
TEST_P(SyncPedidoRefinalizar, ACopyThatLacksAValueTheSellerSavedGetsOneUpdate) {
    const qint64 id = tomadoPeloErp(QStringLiteral("FAL1"));
    const qint64 servidor = this->servidor(QStringLiteral("FAL1"));
    QJsonObject semNotas = copiaInteira(servidor);
    semNotas.remove("observacoes");
    semNotas["updatedAt"] = depois();
    pedidos.replace(servidor, semNotas);
    rodar();
    EXPECT_EQ(escritasDoPedido(), 0) << "nothing goes unless the seller asks";
    ASSERT_EQ(db.getPedido(id)->observacoes, kObservacoes) << "a value the copy lacks is kept";

    refinalizar(id);
    rodar();
    EXPECT_EQ(pedidosEscritos("PUT"), 1) << "one update";
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    EXPECT_EQ(ultimoPut().value("observacoes"), kObservacoes) << "carrying the seller's notes";
    EXPECT_EQ(ultimoPut().value("itens").toArray().size(), 2) << "and the order as it is here";
    EXPECT_EQ(copiaInteira(servidor).value("observacoes"), kObservacoes);
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio) << "the mark ends";
    EXPECT_EQ(local(id), std::make_pair(2.0, kObservacoes));

    rodar();
    EXPECT_EQ(escritasDoPedido(), 0) << "the copy holds it now";
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoRefinalizar,
                         testing::Values(Caminho::etapaInteira, Caminho::soEnvio),
                         [](const testing::TestParamInfo<Caminho> &info) {
                             return std::string(info.param == Caminho::etapaInteira ? "WholeOrderStep"
                                                                                    : "UploadAlone");
                         });

} // namespace
