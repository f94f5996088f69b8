// An order an earlier version sent, at run level against the fake ERP: it keeps no record of what
// was sent (and, sent by the version before the last, no payment form or condition either, as the
// upgrade of its file leaves it). It behaves as one saved today: "Re-finalizar" over an office's
// edit sends nothing of the seller's old values over it, a save sends the seller's change with the
// office's edit, and a copy that holds a value that version never stored tells no change the ERP
// did not make.

#include "modules/order/PedidoLista.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace uploadsrun;

const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: entregar só na sexta");

// Which part of the order step meets the order first: the download (whole step), or the upload
// alone.
enum class Caminho { etapaInteira, soEnvio };

// How the earlier version left the order.
enum class Versao {
    anterior,        // with its payment form and condition, no record of what was sent
    antesDaAnterior, // also without payment form and condition (the columns its upgrade adds)
    enviado,         // sent by the earlier version, its copy still held by the server ("enviado")
};

const char *nomeDa(Versao versao) {
    switch (versao) {
    case Versao::anterior:
        return "earlier version";
    case Versao::antesDaAnterior:
        return "the version before the last";
    case Versao::enviado:
        return "earlier version, sent and not yet taken in";
    }
    return "";
}

class SyncPedidoVersaoAnteriorRun : public SyncPedidoEnviadoRun {
public:
    // An order the ERP took in, at rest here, as the earlier version left it once its file was
    // upgraded: no record of what was sent, nothing being sent, no server change time (the
    // columns an upgrade adds hold nothing), and, of the version before the last, no payment form
    // or condition. The ERP's copy holds the payment form and condition the order went with.
    // An order sent by the earlier version whose copy the server still holds for the ERP is
    // "enviado" here, with no reason of the kinds that version did not keep.
    qint64 daVersao(const QString &codigo, Versao versao) {
        qint64 id = 0;
        if (versao == Versao::enviado) {
            id = pedidoDeDoisItens(codigo);
            rodarPedidos();
            sql("UPDATE pedidos SET erro_envio = NULL, erro_tipo = NULL WHERE id = ?", {id});
        } else {
            id = tomadoPeloErp(codigo);
        }
        sql("UPDATE pedidos SET conteudo_enviado = NULL, conteudo_em_envio = NULL, servidor_updated_at = "
            "NULL, "
            "alteracoes_erp = NULL, alterado_via_erp = 0 WHERE id = ?",
            {id});
        if (versao == Versao::antesDaAnterior)
            sql("UPDATE pedidos SET id_forma = NULL, id_condicao = NULL WHERE id = ?", {id});
        const Pedido p = *db.getPedido(id);
        EXPECT_FALSE(p.conteudoEnviado);
        EXPECT_EQ(p.status, versao == Versao::enviado ? "enviado" : "sincronizado");
        return id;
    }

    // The office edits the notes of the copy in the ERP, later than anything before.
    void notasNoErp(qint64 servidor) {
        QJsonObject c = copiaInteira(servidor);
        c["observacoes"] = kNotasEscritorio;
        c["updatedAt"] = depois();
        pedidos.change(servidor, c);
    }

    // What the order tells of the ERP's changes, on its card and in the notice.
    std::string contado(qint64 id) { return alteracoesDoErp(id); }
};

class SyncPedidoVersaoAnterior : public SyncPedidoVersaoAnteriorRun,
                                 public testing::WithParamInterface<Caminho> {
public:
    SyncResult rodar() {
        rig.clock.advanceSecs(60);
        return GetParam() == Caminho::etapaInteira ? rodarPedidos() : rodarPedidosSemDownload();
    }
};

// Only the download meets an order at rest with nothing to send.
class SyncPedidoVersaoAnteriorDownload : public SyncPedidoVersaoAnteriorRun {
public:
    SyncResult rodar() {
        rig.clock.advanceSecs(60);
        return rodarPedidos();
    }
};

// "Re-finalizar" before any run has brought the office's notes: the seller's saved order holds
// nothing the copy lacks, so nothing is sent: the office's notes stay on the server, the ERP keeps
// the order as it took it in (never back in its queue), and the order reads the ERP's copy, the
// notes told as the ERP's change and nothing else (no payment form that version never stored).
TEST_P(SyncPedidoVersaoAnterior, ReFinalisedOverAnOfficeEditItSendsNothingAndTellsTheEdit) {
    for (const Versao versao : {Versao::anterior, Versao::antesDaAnterior}) {
        SCOPED_TRACE(versao == Versao::anterior ? "earlier version" : "the version before the last");
        const QString codigo = versao == Versao::anterior ? QStringLiteral("ANT1") : QStringLiteral("ANT2");
        const qint64 id = daVersao(codigo, versao);
        const qint64 servidor = this->servidor(codigo);
        notasNoErp(servidor);
        const QJsonObject editada = copiaInteira(servidor);
        PedidoLista::refinalizar(db, *db.getPedido(id));
        ASSERT_TRUE(db.getPedido(id)->alteradoAposEnvio);

        const SyncResult r = rodar();
        EXPECT_EQ(escritasDoPedido(), 0) << "nothing of the seller's goes over the office's notes";
        EXPECT_EQ(copiaInteira(servidor), editada) << "the ERP's copy as the office left it";
        EXPECT_EQ(copiaInteira(servidor).value("syncStatus"), "synced") << "never back in the ERP's queue";
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.observacoes, kNotasEscritorio) << "the order reads the office's notes";
        EXPECT_EQ(p.status, "sincronizado");
        EXPECT_FALSE(p.alteradoAposEnvio) << "the mark ends";
        EXPECT_EQ(p.idForma, seed.formaDinheiro) << "the payment form the copy holds";
        EXPECT_EQ(p.idCondicao, seed.condicaoVista) << "the payment condition the copy holds";
        EXPECT_TRUE(chips(id).contains("Alterado via ERP")) << "the card's chip";
        EXPECT_EQ(contado(id), "Observações de “" + kObservacoes.toStdString() + "” para “" +
                                   kNotasEscritorio.toStdString() + "”")
            << "the office's edit told, and nothing the ERP did not change";
        EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();

        rodar();
        EXPECT_EQ(escritasDoPedido(), 0) << "nor at the run after";
    }
}

// The first run after an upgrade from the version before the last: the order has no payment form or
// condition (that version stored none), the ERP's copy has them. The order takes them, and is told
// no change: the ERP changed nothing.
TEST_F(SyncPedidoVersaoAnteriorDownload,
       AfterTheUpgradeAPaymentFormThatVersionNeverStoredIsNoChangeOfTheErps) {
    const qint64 id = daVersao(QStringLiteral("UPG1"), Versao::antesDaAnterior);
    const qint64 servidor = this->servidor(QStringLiteral("UPG1"));
    // The ERP's copy, as that version's order reached it, with the ERP's payment form.
    pedidos.change(servidor, {{"idFormaPagamento", 2}, {"idFormaHadrel", 2}});
    const QJsonObject antes = copiaInteira(servidor);

    const SyncResult r = rodar();
    EXPECT_EQ(escritasDoPedido(), 0);
    EXPECT_EQ(copiaInteira(servidor), antes);
    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.idForma, seed.formaBoleto) << "the order reads the ERP's payment form";
    EXPECT_EQ(p.idCondicao, seed.condicaoVista) << "and its payment condition";
    EXPECT_FALSE(chips(id).contains("Alterado via ERP")) << "no chip";
    EXPECT_EQ(contado(id), "") << "no change told";
    EXPECT_EQ(linhaDoPedido(id), "") << "nothing in the notice";
    EXPECT_FALSE(r.mensagem.contains("ERP alterou")) << r.mensagem.toStdString();
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    ASSERT_TRUE(p.conteudoEnviado) << "the copy it took is its record of what was sent";

    // From then on it is an order saved today: the office's later edit is told, and only it.
    notasNoErp(servidor);
    rodar();
    EXPECT_EQ(escritasDoPedido(), 0);
    EXPECT_EQ(db.getPedido(id)->observacoes, kNotasEscritorio);
    EXPECT_EQ(contado(id), "Observações de “" + kObservacoes.toStdString() + "” para “" +
                               kNotasEscritorio.toStdString() + "”");
}

// The seller changes a quantity of such an order after the office changed its notes: the update
// carries the seller's quantity and the office's notes, and both reach the server and the order.
// An order that version sent and the server still holds ("enviado") is at rest as one it had in step
// with the ERP's copy: the save that marks it keeps it as what was sent, so its change goes merged.
TEST_P(SyncPedidoVersaoAnterior, ASaveSendsTheSellersChangeWithTheOfficesEdit) {
    for (const Versao versao : {Versao::anterior, Versao::antesDaAnterior, Versao::enviado}) {
        SCOPED_TRACE(nomeDa(versao));
        const QString codigo = QStringLiteral("SAV%1").arg(static_cast<int>(versao) + 1);
        const qint64 id = daVersao(codigo, versao);
        const qint64 servidor = this->servidor(codigo);
        notasNoErp(servidor);
        rig.clock.advanceSecs(60);
        alterarCom(id, [](OrderFormController &form) {
            SyncPedidoAlteradoRun::mudarQuantidade(form, 3);
            // The version before the last stored no payment: the form asks for one.
            if (!form.formaPagamentoSelecionada())
                for (const FormaPagamento &f : form.formasPagamentoDisponiveis())
                    if (f.descricao == QStringLiteral("Dinheiro"))
                        form.selecionarFormaPagamento(f);
            if (!form.condicaoPagamentoSelecionada())
                for (const CondicaoPagamento &c : form.condicoesPagamentoDisponiveis())
                    if (c.descricao == QStringLiteral("À Vista"))
                        form.selecionarCondicaoPagamento(c);
        });

        rodar();
        ASSERT_EQ(pedidosEscritos("PUT"), 1) << "the seller's change goes";
        EXPECT_EQ(pedidosEscritos("POST"), 0);
        EXPECT_EQ(ultimoPut().value("observacoes"), kNotasEscritorio) << "with the office's notes";
        EXPECT_EQ(copia(codigo), std::pair(3.0, kNotasEscritorio)) << "what the server holds";
        EXPECT_EQ(local(id), std::pair(3.0, kNotasEscritorio)) << "what the order holds";
        EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);
        EXPECT_EQ(avisoDoEscritorio(), "") << "no office value replaced";
    }
}

// An order the version before the last kept (no record of what was sent, no payment form nor
// condition) that the ERP took in with its own: the office changes the notes, and the seller changes
// a quantity and picks a payment form of the order's (the copy's own, leaving the condition a cash
// sale may go without; or another one, with a condition). What that version never stored is no
// change of anyone's: the seller's form goes with the office's notes and the copy's condition where
// the seller chose none, nothing is told as the office's value replaced, and only the office's notes
// are told as the ERP's change.
TEST_P(SyncPedidoVersaoAnterior, ASellersPaymentChangeIsNoOfficeValueReplacedNorAnErpChange) {
    const struct {
        const char *nome;
        const char *codigo;
        const char *forma;
        const char *condicao; // none: left as the form shows it, empty
        qint64 formaErp;
    } escolhas[] = {
        {"the copy's payment form, no condition", "PAG1", "Dinheiro", nullptr, 1},
        {"another payment form and a condition", "PAG2", "Boleto Bancário", "À Vista", 2},
    };
    for (const auto &e : escolhas) {
        SCOPED_TRACE(e.nome);
        const qint64 id = daVersao(QString::fromUtf8(e.codigo), Versao::antesDaAnterior);
        const qint64 servidor = this->servidor(QString::fromUtf8(e.codigo));
        notasNoErp(servidor);
        rig.clock.advanceSecs(60);
        alterarCom(id, [&](OrderFormController &form) {
            SyncPedidoAlteradoRun::mudarQuantidade(form, 3);
            for (const FormaPagamento &f : form.formasPagamentoDisponiveis())
                if (f.descricao == QString::fromUtf8(e.forma))
                    form.selecionarFormaPagamento(f);
            if (e.condicao)
                for (const CondicaoPagamento &c : form.condicoesPagamentoDisponiveis())
                    if (c.descricao == QString::fromUtf8(e.condicao))
                        form.selecionarCondicaoPagamento(c);
        });

        rodar();
        ASSERT_EQ(pedidosEscritos("PUT"), 1) << "the seller's change goes";
        const QJsonObject corpo = ultimoPut();
        EXPECT_EQ(corpo.value("observacoes"), kNotasEscritorio) << "with the office's notes";
        EXPECT_EQ(corpo.value("idFormaPagamento").toInteger(), e.formaErp) << "the seller's payment form";
        EXPECT_EQ(corpo.value("idCondicaoPagamento").toInteger(), 11) << "the condition the copy holds";
        EXPECT_EQ(copia(QString::fromUtf8(e.codigo)), std::pair(3.0, kNotasEscritorio));
        EXPECT_EQ(db.getPedido(id)->idCondicao, seed.condicaoVista);
        EXPECT_EQ(avisoDoEscritorio(), "") << "no office value replaced";
        EXPECT_EQ(contado(id), "Observações de “" + kObservacoes.toStdString() + "” para “" +
                                   kNotasEscritorio.toStdString() + "”")
            << "only the office's notes are told as the ERP's change";
    }
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoVersaoAnterior,
                         testing::Values(Caminho::etapaInteira, Caminho::soEnvio),
                         [](const testing::TestParamInfo<Caminho> &info) {
                             return std::string(info.param == Caminho::etapaInteira ? "WholeOrderStep"
                                                                                    : "UploadAlone");
                         });

} // namespace
