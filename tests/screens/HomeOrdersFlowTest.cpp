/*
 * Walks from the home screen to the order list and on to the order form through clicks on the real
 * widgets, over rows written straight into the fixture's database. One test creates a draft and
 * finds it in the list; the other opens a set of orders in differing states from their card menus
 * and compares the menu's wording with the form's mode. Rows go in before login, so the screens
 * find them when they open. The list loads asynchronously, so its model is read only after
 * esperar.
 */
#include "screens/HomePageFixture.h"

#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/screens/OrderListPage.h"
#include "modules/order/widgets/BuscaClienteSheet.h"
#include "modules/order/widgets/PedidoCardDelegate.h"
#include "modules/order/widgets/PedidoClienteWidget.h"
#include "modules/order/widgets/PedidoListaModel.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "widgets/Animations.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class HomeOrdersFlowTest : public HomePageFixture {
protected:
    // Waits up to a minute for the running load to end, then lets queued events run so the view is
    // up to date. It returns at once when no load is running, so the caller must have started one.
    // A timeout records a failure but does not stop the calling test.
    static void esperar(OrderListPage *lista) {
        EXPECT_TRUE(QTest::qWaitFor([lista] { return !lista->carregando(); }, 60000));
        QApplication::processEvents();
    }
};

TEST_F(HomeOrdersFlowTest, ANewOrderTakenFromTheHomeScreenShowsInTheList) {
    // The clicks below are aimed at computed positions with no wait for a transition, so pages and
    // sheets must not still be moving.
    Animations::setEnabled(false);
    Database &db = *helper().database();
    const QString criacao = "2025-03-10T09:00:00.000";
    db.insertRow("clientes_lojas",
                 {{"id_cliente", cliente}, {"id_loja", centro}, {"data_vinculacao", criacao}, {"ativo", 1}});
    const qint64 produto = db.insertRow("produtos", {{"descricao", "Arroz 5kg"},
                                                     {"codigo", "A1"},
                                                     {"unidade", "UN"},
                                                     {"preco", 12.5},
                                                     {"data_criacao", criacao}});
    // What the ERP offers this client: one table, one payment form and one condition.
    const qint64 tabela =
        db.insertRow("tabelas_preco", {{"nome", "Tabela Balcão"}, {"data_criacao", criacao}});
    // Dinheiro exists and comes first in the display order, but only form 2 is linked to the
    // client below. Seeing Boleto in the form therefore shows that the client's own links count,
    // not just the general table.
    db.insertRow(
        "formas_pagamento",
        {{"id_forma", 1}, {"descricao", "Dinheiro"}, {"ordem_exibicao", 0}, {"data_criacao", criacao}});
    db.insertRow(
        "formas_pagamento",
        {{"id_forma", 2}, {"descricao", "Boleto"}, {"ordem_exibicao", 1}, {"data_criacao", criacao}});
    // The combo text expected later, "30/60 (2 parcelas)", joins this description with the number
    // of instalments.
    db.insertRow("condicoes_pagamento", {{"id_condicao", 10},
                                         {"descricao", "30/60"},
                                         {"parcelas", 2},
                                         {"ordem_exibicao", 0},
                                         {"data_criacao", criacao}});
    db.insertRow("clientes_tabelas_preco",
                 {{"id_cliente", cliente}, {"id_tabela", tabela}, {"desc_tabela", "Tabela Balcão"}});
    db.insertRow("clientes_formas_pagamento",
                 {{"id_cliente", cliente}, {"id_forma", 2}, {"desc_forma", "Boleto"}});
    db.insertRow("clientes_condicoes_pagamento",
                 {{"id_cliente", cliente}, {"id_condicao", 10}, {"desc_condicao", "30/60"}});
    login();
    HomePage *home = abrirHome();

    card(home, "pedidos")->click();
    auto *lista = qobject_cast<OrderListPage *>(navigator.currentPage());
    ASSERT_NE(lista, nullptr);
    // Without this wait the empty check could pass merely because the load had not finished.
    esperar(lista);
    EXPECT_TRUE(lista->idsMostrados().isEmpty());

    lista->findChild<QToolButton *>("btnNovoPedido")->click();
    auto *form = qobject_cast<OrderFormPage *>(navigator.currentPage());
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(form->titulo(), "Novo Pedido");
    // The box is looked up as a plain QWidget, so it gets a mouse click at its centre instead of a
    // button's click().
    QTest::mouseClick(form->findChild<QWidget *>("clienteBox"), Qt::LeftButton);
    BuscaClienteSheet *sheet = form->findChild<PedidoClienteWidget *>()->buscaAberta();
    ASSERT_NE(sheet, nullptr);
    // Lower case on purpose or not, the text has to find "Mercado Bom Preço". Row 0 is clicked
    // with no wait in between, so the search must have filled the list by then; otherwise no
    // client is selected and the assertion on clienteSelecionado stops the test.
    QTest::keyClicks(sheet->findChild<QLineEdit *>("txtBuscaCliente"), "mercado");
    auto *clientes = sheet->findChild<QListView *>("listaClientesBusca");
    QTest::mouseClick(clientes->viewport(), Qt::LeftButton, {},
                      clientes->visualRect(clientes->model()->index(0, 0)).center());
    QApplication::processEvents();
    OrderFormController &c = form->controller();
    ASSERT_TRUE(c.clienteSelecionado());
    // The test picks nothing in these three combos: choosing the client must already have set the
    // table, the payment form and the condition linked to it.
    EXPECT_EQ(form->findChild<QComboBox *>("cmbTabelaPreco")->currentText(),
              QString::fromUtf8("Tabela Balcão"));
    EXPECT_EQ(form->findChild<QComboBox *>("cmbFormaPagamento")->currentText(), "Boleto");
    EXPECT_EQ(form->findChild<QComboBox *>("cmbCondicaoPagamento")->currentText(), "30/60 (2 parcelas)");
    // The product goes in through the controller, not through widgets: 2 units at 12.5, which
    // gives the total of 25 checked in the list.
    c.adicionarOuAtualizarProduto(*helper().getProduto(produto), 2, 12.5, false, std::nullopt);
    form->findChild<QPushButton *>("btnSalvarPedido")->click();
    QApplication::processEvents();

    // Compares pointers: the form must return to the same list page that opened it, not to a new
    // one.
    ASSERT_EQ(navigator.currentPage(), lista) << "the saved form returns to the list";
    // The reload must have begun by now, or esperar returns at once and the list still shows no
    // order.
    esperar(lista);
    ASSERT_EQ(lista->idsMostrados().size(), 1);
    // The size assertion above guards this dereference. The reference points into the list's
    // model, so it is used before anything reloads the list.
    const CartaoPedido &cartao = *lista->model().cartao(0);
    EXPECT_EQ(cartao.cliente->razaoSocial, QString::fromUtf8("Mercado Bom Preço"));
    EXPECT_DOUBLE_EQ(cartao.pedido.valorTotal, 25);
    EXPECT_EQ(cartao.pedido.status, "rascunho");
    EXPECT_EQ(cartao.pedido.idTabelaPreco, tabela);

    // The name is resolved at run time, so renaming it still compiles; the call then does nothing
    // and the check on the home page fails.
    QMetaObject::invokeMethod(lista, "backRequested");
    EXPECT_EQ(navigator.currentPage(), home);
}

// What an order's menu in the list offers to open it says what the form does with it: "Consultar"
// for each order the form opens read-only ("Visualizar Pedido", nothing to save), "Editar" for
// each it edits; whatever made it read-only (the ERP closed or cancelled it, with or without its
// number, a dismissed change or cancellation waits for the ERP's state). A cancellation made here
// that the server has not taken is still the seller's: "Editar".
TEST_F(HomeOrdersFlowTest, AnOrderThatCannotBeChangedOffersConsultarAndOpensReadOnly) {
    Animations::setEnabled(false);
    Database &db = *helper().database();
    db.insertRow("clientes_lojas", {{"id_cliente", cliente},
                                    {"id_loja", centro},
                                    {"data_vinculacao", "2025-03-10T09:00:00.000"},
                                    {"ativo", 1}});
    // Each row pairs an order's stored state with the expected mode; consulta means read-only. An
    // empty QVariant is stored as NULL. Status alone does not decide: "enviado" is editable
    // without an error but read-only with "dispensado", while "fechado" is read-only with or
    // without an ERP number.
    const struct {
        const char *nome;
        const char *status;
        QVariant idErp;
        bool sincronizado;
        QVariant erroTipo;
        bool consulta;
    } casos[] = {
        {"draft", "rascunho", {}, false, {}, false},
        {"sent, the ERP holds it", "enviado", 901, true, {}, false},
        {"closed by the ERP", "fechado", 902, true, {}, true},
        {"cancelled by the ERP", "cancelado", 903, true, {}, true},
        {"closed by the ERP without a number", "fechado", {}, true, {}, true},
        {"cancelled by the ERP without a number", "cancelado", {}, true, {}, true},
        // A cancellation made here stands until a run sends it: no save may turn it back.
        {"cancelled here, not yet sent", "cancelado", 907, false, {}, true},
        {"dismissed change waiting for the ERP's copy", "enviado", 904, false, "dispensado", true},
        {"dismissed cancellation waiting for the ERP's state", "cancelado", 905, true, "dispensado", true},
        {"closed by the ERP before a change", "fechado", 906, true, "encerrado_antes_da_alteracao", true},
    };
    // Maps the order's id to its case, so the checks do not depend on the order in which the list
    // sorts its cards.
    QHash<qint64, int> casoDoPedido;
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const qint64 id = pedido(centro, vendedor, casos[i].status, casos[i].sincronizado);
        // Sets the columns that the pedido call above is not given. The error text is filled only
        // together with an error type; otherwise both stay NULL.
        db.update("UPDATE pedidos SET codigo = ?, id_ped_venda_hadrel = ?, erro_tipo = ?, erro_envio = ? "
                  "WHERE id = ?",
                  {QString("PED-%1").arg(i), casos[i].idErp, casos[i].erroTipo,
                   casos[i].erroTipo.isNull() ? QVariant() : QVariant("Pedido já faturado."), id});
        casoDoPedido.insert(id, i);
    }
    login();
    HomePage *home = abrirHome();
    card(home, "pedidos")->click();
    auto *lista = qobject_cast<OrderListPage *>(navigator.currentPage());
    ASSERT_NE(lista, nullptr);
    esperar(lista);
    // The loop below dereferences a card for each row number, so all the cases must be in the list
    // first.
    ASSERT_EQ(lista->idsMostrados().size(), int(std::size(casos)));

    for (int linha = 0; linha < int(std::size(casos)); ++linha) {
        const qint64 id = lista->model().cartao(linha)->pedido.id.value_or(0);
        const auto &caso = casos[casoDoPedido.value(id)];
        SCOPED_TRACE(caso.nome);
        // The card's menu, opened from its button.
        QListView *cartoes = lista->lista();
        // Scrolling comes before visualRect: a row outside the viewport has a rectangle that no
        // click can reach, and any later scroll would make the rectangle stale.
        cartoes->scrollTo(lista->model().index(linha));
        QApplication::processEvents();
        const QRect r = cartoes->visualRect(lista->model().index(linha));
        // The menu button is part of the card drawn by the delegate, not a widget, so its position
        // comes from the delegate's geometry. The hit test that follows confirms the point before
        // the click, which tells a geometry failure from a menu failure.
        const QPoint botao = PedidoCardDelegate::geometria(r, *lista->model().cartao(linha)).menu.center();
        ASSERT_EQ(PedidoCardDelegate::alvo(lista->model(), linha, r, botao), PedidoCardDelegate::Alvo::menu);
        QTest::mouseClick(cartoes->viewport(), Qt::LeftButton, {}, botao);
        QApplication::processEvents();
        // findChild returns the first match, so a closed menu left over from an earlier row would
        // fail the visibility check.
        auto *menu = lista->findChild<QMenu *>("menuPedido");
        ASSERT_TRUE(menu && menu->isVisible());
        QAction *abrir = menu->findChild<QAction *>("acao_editar");
        ASSERT_NE(abrir, nullptr);
        // Kept as a copy because it is compared again with the form's title after the menu has
        // been used.
        const QString rotulo = abrir->text();
        EXPECT_EQ(rotulo, caso.consulta ? "Consultar" : "Editar");
        // "dispensado" occurs in two cases; the status narrows the screenshot to one of them.
        if (caso.erroTipo == "dispensado" && QLatin1String(caso.status) == "enviado")
            Screenshots::renderLightAndDark(*menu, "pedido-menu-consultar-dispensado");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(abrir).center());
        QApplication::processEvents();

        auto *form = qobject_cast<OrderFormPage *>(navigator.currentPage());
        ASSERT_NE(form, nullptr);
        // The title and the save button are checked only after the order has loaded, since the
        // mode depends on its data.
        EXPECT_TRUE(QTest::qWaitFor([form] { return !form->controller().carregando(); }, 60000));
        QApplication::processEvents();
        EXPECT_EQ(form->titulo(), caso.consulta ? "Visualizar Pedido" : "Editar Pedido");
        EXPECT_EQ(form->findChild<QPushButton *>("btnSalvarPedido")->isEnabled(), !caso.consulta);
        // Whatever the menu said, it is the form's own rule.
        EXPECT_EQ(rotulo == "Consultar", form->titulo() == "Visualizar Pedido");
        // Nothing was edited, so going back must not ask for confirmation. The assertion stops the
        // test here because the next row needs the list in front.
        form->findChild<QToolButton *>("btnVoltar")->click();
        QApplication::processEvents();
        ASSERT_EQ(navigator.currentPage(), lista) << "the form asked before going back";
        // The next pass reads the model again by row number, so a reload must not be under way.
        esperar(lista);
    }
}

} // namespace
