// The order form left open across a synchronisation run, at run level against the fake ERP: a run
// takes the office's edit into the order while the seller still has the form open; the save then
// writes only what the seller changed in the form over what is stored now, so the office's edit is
// neither lost nor sent back, and where the seller changed the same value, the seller's goes and the
// office's is told. What the runs keep of the order (its ERP number, the office's notice) stays.

#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace uploadsrun;

const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: entregar só na sexta");
const QString kNotasVendedor = QStringLiteral("Vendedor: ligar antes de entregar");

class SyncPedidoFormularioAberto : public SyncPedidoEnviadoRun {
public:
    void salvar(OrderFormController &form) {
        ASSERT_EQ(form.verificarAntesDeSalvar(), OrderFormController::Verificacao::ok);
        ASSERT_TRUE(form.salvarPedido());
    }
};

// The office's notes come in while the form is open; the seller changes a quantity and saves: the
// notes stay the office's here and on the server, and the quantity goes.
TEST_F(SyncPedidoFormularioAberto, ASaveAfterARunKeepsTheOfficesEdit) {
    const qint64 id = pedidoTomado(QStringLiteral("ABE1"));
    const qint64 servidor = this->servidor(QStringLiteral("ABE1"));
    const auto form = abrir(id);

    pedidos.change(servidor, {{"observacoes", kNotasEscritorio}, {"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->observacoes, kNotasEscritorio) << "the run took the office's notes";

    SyncPedidoAlteradoRun::mudarQuantidade(*form, 3);
    salvar(*form);
    EXPECT_EQ(db.getPedido(id)->observacoes, kNotasEscritorio) << "the save kept the office's notes";
    EXPECT_EQ(quantidadeDoPrimeiro(id), 3);
    EXPECT_TRUE(db.getPedido(id)->alteradoAposEnvio);
    EXPECT_EQ(avisoDoEscritorio(), "") << "nothing of the office's was replaced";

    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("observacoes"), kNotasEscritorio) << "the update carries the office's notes";
    EXPECT_EQ(copia(QStringLiteral("ABE1")), std::pair(3.0, kNotasEscritorio)) << "what the server holds";
    EXPECT_EQ(local(id), std::pair(3.0, kNotasEscritorio));
}

// The seller changed the same notes in the open form: the seller's go, and the office's are told,
// from the save on, in the order's line of the notice. The run had told the office's notes as the
// ERP's change; the seller's save replaced them, so they are told as the office's, no longer as the
// ERP's (the order no longer shows them), while the ERP's other change stays told.
TEST_F(SyncPedidoFormularioAberto, TheSameValueChangedInTheFormIsTheSellersAndTheOfficesIsTold) {
    const qint64 id = pedidoTomado(QStringLiteral("ABE2"));
    const qint64 servidor = this->servidor(QStringLiteral("ABE2"));
    const auto form = abrir(id);
    pedidos.change(
        servidor,
        {{"observacoes", kNotasEscritorio}, {"frete", 9.0}, {"valorTotal", 63.55}, {"updatedAt", depois()}});
    rodarPedidos();
    const std::string frete = "Frete de “R$ 0.00” para “R$ 9.00”";
    ASSERT_EQ(alteracoesDoErp(id), "Observações de “" + kObservacoes.toStdString() + "” para “" +
                                       kNotasEscritorio.toStdString() + "”; " + frete +
                                       "; Total de “R$ 54.55” para “R$ 63.55”")
        << "the run told the office's edit as the ERP's";

    form->setObservacoes(kNotasVendedor);
    salvar(*form);
    const std::string aviso = "Pedido ABE2 de Mercado Central Ltda — o escritório tinha alterado Observações "
                              "para “" +
                              kNotasEscritorio.toStdString() + "”; foi enviada a sua alteração.";
    EXPECT_EQ(db.getPedido(id)->observacoes, kNotasVendedor);
    EXPECT_EQ(avisoDoEscritorio(), aviso) << "told from the save on";
    EXPECT_EQ(alteracoesDoErp(id), frete + "; Total de “R$ 54.55” para “R$ 63.55”")
        << "the notes the save replaced are no longer told as the ERP's";

    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("observacoes"), kNotasVendedor);
    EXPECT_EQ(avisoDoEscritorio(), aviso) << "told once";
}

// The form was opened before the ERP took the order in: the run gives the order its ERP number
// meanwhile, and the save keeps it.
TEST_F(SyncPedidoFormularioAberto, ASaveKeepsTheErpNumberARunGaveMeanwhile) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("ABE3"));
    rodarPedidos(); // held on the server, no ERP number yet
    ASSERT_FALSE(db.getPedido(id)->idPedVendaHadrel);
    const auto form = abrir(id);
    const qint64 servidor = this->servidor(QStringLiteral("ABE3"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    const Pedido tomadoNoErp = *db.getPedido(id);
    ASSERT_TRUE(tomadoNoErp.idPedVendaHadrel);

    SyncPedidoAlteradoRun::mudarQuantidade(*form, 3);
    salvar(*form);
    const Pedido salvo = *db.getPedido(id);
    EXPECT_EQ(salvo.idPedVendaHadrel, tomadoNoErp.idPedVendaHadrel);
    EXPECT_EQ(salvo.codPedVendaHadrel, tomadoNoErp.codPedVendaHadrel);
    EXPECT_EQ(salvo.conteudoEnviado, tomadoNoErp.conteudoEnviado) << "what the server holds is the run's";

    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST"), 0) << "never created again";
    EXPECT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(copia(QStringLiteral("ABE3")).first, 3);
}

// An order that tells the office's values a change replaced keeps telling them across a save of
// the form that changes something else.
TEST_F(SyncPedidoFormularioAberto, AFormSaveKeepsTheOfficesNotice) {
    const qint64 id = pedidoTomado(QStringLiteral("ABE4"));
    const QString aviso = QStringLiteral("o escritório tinha alterado Frete para “R$ 9.00”");
    sql("UPDATE pedidos SET aviso_escritorio = ? WHERE id = ?", {aviso, id});
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 4); });
    EXPECT_EQ(db.getPedido(id)->avisoEscritorio, aviso);
    EXPECT_EQ(quantidadeDoPrimeiro(id), 4);
}

// A save writes what the merge with what is stored gives, whether or not a run changed the stored
// order while the form was open (then the merge runs; else the stored order is the load itself and
// the form's values go as the merge would give them): a product's lines go together, in the order
// the form first lists them, and what the form changed goes; the office's edit a run brought stays.
TEST_F(SyncPedidoFormularioAberto, ASaveWritesTheSameWhetherOrNotARunCameMeanwhile) {
    const auto linhas = [this](qint64 id) {
        QList<std::pair<qint64, double>> l;
        for (const PedidoItem &i : db.getPedidoItensByPedido(id))
            l.append({i.idProduto, i.quantidade});
        return l;
    };
    // The form's lines: a second line of the box between the unit and the first one.
    const auto mudar = [this](OrderFormController &form) {
        QList<PedidoItem> itens = form.itens();
        ASSERT_EQ(itens.size(), 2);
        PedidoItem outraCaixa = itens.at(1);
        ASSERT_EQ(outraCaixa.idProduto, seed.produtoCaixa);
        outraCaixa.id.reset();
        outraCaixa.quantidade = 5;
        outraCaixa.valorTotal =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(outraCaixa));
        itens[0].quantidade = 3;
        itens[0].valorTotal =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(itens[0]));
        form.setItens({itens.at(1), itens.at(0), outraCaixa});
        form.setObservacoes(kNotasVendedor);
    };
    const QList<std::pair<qint64, double>> esperadas{
        {seed.produtoCaixa, 1}, {seed.produtoCaixa, 5}, {seed.produtoUnidade, 3}};

    const qint64 semRun = pedidoTomado(QStringLiteral("ABE5"));
    const qint64 comRun = pedidoTomado(QStringLiteral("ABE6"));
    const auto formSemRun = abrir(semRun);
    const auto formComRun = abrir(comRun);
    const Pedido antes = *db.getPedido(semRun);
    pedidos.change(servidor(QStringLiteral("ABE6")), {{"frete", 9.0}, {"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_DOUBLE_EQ(db.getPedido(comRun)->frete, 9.0) << "the run took the office's freight";
    ASSERT_EQ(db.getPedido(semRun)->toMap(), antes.toMap()) << "the run left the other order as it was";
    mudar(*formSemRun);
    salvar(*formSemRun);
    mudar(*formComRun);
    salvar(*formComRun);

    for (const qint64 id : {semRun, comRun}) {
        SCOPED_TRACE(id == semRun ? "no run meanwhile" : "a run meanwhile");
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(linhas(id), esperadas);
        EXPECT_EQ(p.observacoes, kNotasVendedor);
        EXPECT_TRUE(p.alteradoAposEnvio);
        EXPECT_EQ(p.status, "finalizado");
        EXPECT_EQ(p.codFilial, db.getPedido(semRun)->codFilial);
        EXPECT_EQ(avisoDoEscritorio(), "") << "nothing of the office's was replaced";
    }
    EXPECT_DOUBLE_EQ(db.getPedido(semRun)->frete, 0);
    EXPECT_DOUBLE_EQ(db.getPedido(comRun)->frete, 9.0) << "the office's freight stays";
    EXPECT_NEAR(db.getPedido(comRun)->valorTotal - db.getPedido(semRun)->valorTotal, 9.0, 1e-9);
}

} // namespace
