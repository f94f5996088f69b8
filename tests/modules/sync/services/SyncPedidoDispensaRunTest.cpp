// A dismissal gives way to the ERP's copy, whole: after the seller dismisses a change the ERP
// refused for good, or the notice of an order the ERP closed or cancelled before a change saved
// here, the first run that reads the copy makes the order the copy's, every value an update
// carries (the payment too), whatever the times say and whatever else in that run fails. No run
// sends the dismissed change.

#include "modules/order/PedidoConteudo.h"
#include "modules/sync/services/SyncPedidosCopia.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;

class SyncPedidoDispensa : public SyncPedidoEnviadoRun {
public:
    // The order's content is the server copy's, value for value, as the app reads the copy.
    ::testing::AssertionResult temConteudoDaCopia(qint64 id, qint64 servidor) {
        const std::optional<PedidoConteudo> copia = SyncPedidosCopia::conteudo(copiaInteira(servidor));
        if (!copia)
            return ::testing::AssertionFailure() << "the copy cannot be read";
        if (SyncPedidosCopia::temPedido(copia, SyncPedidosCopia::conteudoDoPedido(db, *db.getPedido(id))))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the order's content is not the copy's";
    }
    // The run's order download (the seller's list) fails once, with a 500.
    void falharDownloadUmaVez() {
        rig.erp.appRoute("GET", "pedidos").then(ScriptedReply::json(500, R"({"success":false})"));
    }
};

// One change the seller makes with the order form.
struct Mudanca {
    const char *nome;
    std::function<void(SyncPedidoDispensa &, OrderFormController &)> fazer;
};

const Mudanca kMudancas[] = {
    {"Type", [](SyncPedidoDispensa &,
                OrderFormController &form) { form.selecionarTipoPedido(TipoPedido::bonificacao); }},
    {"PaymentForm",
     [](SyncPedidoDispensa &t, OrderFormController &form) {
         for (const FormaPagamento &f : form.formasPagamentoDisponiveis())
             if (f.id == t.seed.formaBoleto)
                 form.selecionarFormaPagamento(f);
     }},
    {"PaymentCondition",
     [](SyncPedidoDispensa &t, OrderFormController &form) {
         for (const CondicaoPagamento &c : form.condicoesPagamentoDisponiveis())
             if (c.id == t.seed.condicao3060)
                 form.selecionarCondicaoPagamento(c);
     }},
    {"Quantity", [](SyncPedidoDispensa &,
                    OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); }},
    {"ItemRemoved",
     [](SyncPedidoDispensa &, OrderFormController &form) {
         for (int i = 0; i < form.itens().size(); ++i)
             if (form.itens().at(i).precoUnitario == 2.75)
                 form.removerItem(i);
     }},
    {"NotesCleared", [](SyncPedidoDispensa &, OrderFormController &form) { form.setObservacoes(QString()); }},
};

class SyncPedidoDispensaTabela : public SyncPedidoDispensa,
                                 public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(SyncPedidoDispensaTabela, TheNextRunMakesTheOrderTheErpsCopyWhole) {
    const auto [indice, downloadFalha] = GetParam();
    const QString codigo = QStringLiteral("DSP1");
    const qint64 id = pedidoTomado(codigo);
    const qint64 servidor = this->servidor(codigo);
    pedidos.setRefuseUpdatesOnceTakenIn(true);
    alterarCom(id, [&](OrderFormController &form) { kMudancas[indice].fazer(*this, form); });
    rig.clock.advanceSecs(60);
    rodarPedidos();
    Pedido p = *db.getPedido(id);
    ASSERT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada) << p.erroEnvio.value_or("").toStdString();
    ASSERT_FALSE(temConteudoDaCopia(id, servidor)) << "the seller's change is here";

    ASSERT_TRUE(db.dispensarAlteracaoRecusada(id, *p.erroEnvio));
    if (downloadFalha)
        falharDownloadUmaVez();
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();

    EXPECT_EQ(escritasDoPedido(), 0) << "the dismissed change is never sent";
    p = *db.getPedido(id);
    EXPECT_TRUE(temConteudoDaCopia(id, servidor));
    EXPECT_EQ(p.status, "sincronizado") << r.mensagem.toStdString();
    EXPECT_TRUE(p.sincronizado);
    EXPECT_FALSE(p.erroTipo);
    EXPECT_FALSE(p.alteradoAposEnvio);
    EXPECT_EQ(linhaDoPedido(id), "");
    // The payment is this computer's rows the ERP's ids name, as the order form stores its choice.
    EXPECT_EQ(p.idForma, seed.formaDinheiro);
    EXPECT_EQ(p.idCondicao, seed.condicaoVista);
    EXPECT_EQ(p.tipo, TipoPedido::venda);
    EXPECT_EQ(p.observacoes, kObservacoes);
    EXPECT_EQ(db.getPedidoItensByPedido(id).size(), 2);

    // Nothing more to take: the next run writes nothing.
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0);
    EXPECT_TRUE(temConteudoDaCopia(id, servidor));
}

std::string nomeDaDispensa(const testing::TestParamInfo<std::tuple<int, bool>> &info) {
    return std::string(kMudancas[std::get<0>(info.param)].nome) +
           (std::get<1>(info.param) ? "_DownloadFailsOnce" : "_DownloadAnswers");
}

INSTANTIATE_TEST_SUITE_P(Dispensa, SyncPedidoDispensaTabela,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kMudancas))),
                                          testing::Bool()),
                         nomeDaDispensa);

// A dismissal lasts until a run reads the ERP's copy: a run whose order download and confirmation
// both fail leaves the order dismissed, sends nothing, and the run after it takes the copy.
TEST_F(SyncPedidoDispensa, ADismissalOutlastsARunThatCannotReadTheCopy) {
    const qint64 id = pedidoTomado(QStringLiteral("DSP2"));
    const qint64 servidor = this->servidor(QStringLiteral("DSP2"));
    pedidos.setRefuseUpdatesOnceTakenIn(true);
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_TRUE(db.dispensarAlteracaoRecusada(id, *db.getPedido(id)->erroEnvio));

    // Every read of the seller's orders fails in this run: the list, and the confirmation's list.
    for (int vez = 0; vez < 2; ++vez)
        rig.erp.appRoute("GET", "pedidos").then(ScriptedReply::json(500, R"({"success":false})"));
    rig.clock.advanceSecs(60);
    const SyncResult falhou = rodarPedidos();
    EXPECT_FALSE(falhou.sucesso);
    EXPECT_EQ(escritasDoPedido(), 0);
    Pedido p = *db.getPedido(id);
    EXPECT_TRUE(p.dispensado()) << "still dismissed";
    EXPECT_TRUE(p.aguardaEstadoErp());
    EXPECT_EQ(quantidadeDoPrimeiro(id), 3.0) << "the copy is not read yet";

    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0);
    p = *db.getPedido(id);
    EXPECT_FALSE(p.dispensado());
    EXPECT_EQ(p.status, "sincronizado");
    EXPECT_TRUE(temConteudoDaCopia(id, servidor));
    EXPECT_EQ(quantidadeDoPrimeiro(id), 2.0);
}

// The ERP closed or cancelled the order before the change saved here reached it, with or
// without its number: the seller's values stay, told, also when the ERP changes the closed copy
// again, until the seller dismisses the notice; the next run then makes the order the ERP's copy.
struct Encerramento {
    const char *nome;
    bool numeroDoErp;
    bool cancelado;
};

class SyncPedidoEncerradoDispensado : public SyncPedidoDispensa,
                                      public testing::WithParamInterface<Encerramento> {};

TEST_P(SyncPedidoEncerradoDispensado, KeepsTheSellersValuesUntilDismissedThenTakesTheCopy) {
    const Encerramento caso = GetParam();
    const QString codigo = QStringLiteral("ENC1");
    qint64 id = 0;
    if (caso.numeroDoErp) {
        id = pedidoTomado(codigo);
    } else {
        id = pedidoDeDoisItens(codigo);
        rodarPedidos(); // held by the server, without an ERP number
    }
    const qint64 servidor = this->servidor(codigo);
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    if (caso.cancelado)
        pedidos.cancel(servidor, depois());
    else
        pedidos.close(servidor, depois());
    const QString status = caso.cancelado ? "cancelado" : "fechado";
    rig.clock.advanceSecs(60);
    rodarPedidos();
    Pedido p = *db.getPedido(id);
    ASSERT_EQ(p.tipoMotivo(), TipoMotivo::encerradoAntesDaAlteracao)
        << p.erroEnvio.value_or("").toStdString();
    EXPECT_EQ(p.status, status);
    EXPECT_EQ(quantidadeDoPrimeiro(id), 3.0) << "the seller's values stay";

    // The ERP changes the closed copy again: the notice and the seller's values stay.
    pedidos.change(servidor, {{"observacoes", "Encerrado pelo escritório"}, {"updatedAt", depois()}});
    rig.clock.advanceSecs(60);
    rodarPedidos();
    p = *db.getPedido(id);
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::encerradoAntesDaAlteracao);
    EXPECT_EQ(quantidadeDoPrimeiro(id), 3.0);
    EXPECT_EQ(p.observacoes, kObservacoes);
    EXPECT_NE(linhaDoPedido(id), "");

    const std::optional<RegistroRecusado> registro = db.getRegistroDoPedido(id);
    ASSERT_TRUE(registro);
    ASSERT_TRUE(db.dispensarRegistro(*registro));
    EXPECT_EQ(linhaDoPedido(id), "") << "the notice goes";
    EXPECT_EQ(escritasDoPedido(), 0);

    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0) << "nothing is sent";
    p = *db.getPedido(id);
    EXPECT_EQ(p.status, status) << r.mensagem.toStdString();
    EXPECT_TRUE(p.sincronizado);
    EXPECT_FALSE(p.erroTipo);
    EXPECT_EQ(quantidadeDoPrimeiro(id), 2.0) << "the ERP's copy";
    EXPECT_EQ(p.observacoes, "Encerrado pelo escritório");
    EXPECT_DOUBLE_EQ(p.valorTotal, copiaInteira(servidor).value("valorTotal").toDouble());
    EXPECT_EQ(p.idPedVendaHadrel.has_value(), caso.numeroDoErp);
    // What the ERP changed since the copy was last taken is told (the seller's own dismissed
    // quantity is not): the office's notes.
    EXPECT_EQ(linhaDoPedido(id),
              "Pedido ENC1 de Mercado Central Ltda — o ERP alterou Observações de “" +
                  kObservacoes.toStdString() +
                  "” para “Encerrado pelo escritório”. O pedido mostra os valores do ERP.");
}

const Encerramento kEncerramentos[] = {
    {"ClosedWithErpNumber", true, false},
    {"CancelledWithErpNumber", true, true},
    {"ClosedWithoutErpNumber", false, false},
    {"CancelledWithoutErpNumber", false, true},
};

INSTANTIATE_TEST_SUITE_P(Encerrado, SyncPedidoEncerradoDispensado, testing::ValuesIn(kEncerramentos),
                         [](const testing::TestParamInfo<Encerramento> &info) {
                             return std::string(info.param.nome);
                         });

} // namespace
