#include "screens/HomePageFixture.h"

#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/screens/OrderListPage.h"
#include "modules/order/widgets/BuscaClienteSheet.h"
#include "modules/order/widgets/PedidoClienteWidget.h"
#include "modules/order/widgets/PedidoListaModel.h"
#include "widgets/Animations.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class HomeOrdersFlowTest : public HomePageFixture {
protected:
    static void esperar(OrderListPage *lista) {
        for (int i = 0; i < 500 && lista->carregando(); ++i)
            QTest::qWait(2);
        QApplication::processEvents();
    }
};

TEST_F(HomeOrdersFlowTest, ANewOrderTakenFromTheHomeScreenShowsInTheList) {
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
    db.insertRow(
        "formas_pagamento",
        {{"id_forma", 1}, {"descricao", "Dinheiro"}, {"ordem_exibicao", 0}, {"data_criacao", criacao}});
    db.insertRow(
        "formas_pagamento",
        {{"id_forma", 2}, {"descricao", "Boleto"}, {"ordem_exibicao", 1}, {"data_criacao", criacao}});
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
    esperar(lista);
    EXPECT_TRUE(lista->idsMostrados().isEmpty());

    lista->findChild<QToolButton *>("btnNovoPedido")->click();
    auto *form = qobject_cast<OrderFormPage *>(navigator.currentPage());
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(form->titulo(), "Novo Pedido");
    QTest::mouseClick(form->findChild<QWidget *>("clienteBox"), Qt::LeftButton);
    BuscaClienteSheet *sheet = form->findChild<PedidoClienteWidget *>()->buscaAberta();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->findChild<QLineEdit *>("txtBuscaCliente"), "mercado");
    auto *clientes = sheet->findChild<QListView *>("listaClientesBusca");
    QTest::mouseClick(clientes->viewport(), Qt::LeftButton, {},
                      clientes->visualRect(clientes->model()->index(0, 0)).center());
    QApplication::processEvents();
    OrderFormController &c = form->controller();
    ASSERT_TRUE(c.clienteSelecionado());
    EXPECT_EQ(form->findChild<QComboBox *>("cmbTabelaPreco")->currentText(),
              QString::fromUtf8("Tabela Balcão"));
    EXPECT_EQ(form->findChild<QComboBox *>("cmbFormaPagamento")->currentText(), "Boleto");
    EXPECT_EQ(form->findChild<QComboBox *>("cmbCondicaoPagamento")->currentText(), "30/60 (2 parcelas)");
    c.adicionarOuAtualizarProduto(*helper().getProduto(produto), 2, 12.5, false, std::nullopt);
    form->findChild<QPushButton *>("btnSalvarPedido")->click();
    QApplication::processEvents();

    ASSERT_EQ(navigator.currentPage(), lista) << "the saved form returns to the list";
    esperar(lista);
    ASSERT_EQ(lista->idsMostrados().size(), 1);
    const CartaoPedido &cartao = lista->model().cartao(0);
    EXPECT_EQ(cartao.cliente->razaoSocial, QString::fromUtf8("Mercado Bom Preço"));
    EXPECT_DOUBLE_EQ(cartao.pedido.valorTotal, 25);
    EXPECT_EQ(cartao.pedido.status, "rascunho");
    EXPECT_EQ(cartao.pedido.idTabelaPreco, tabela);

    QMetaObject::invokeMethod(lista, "backRequested");
    EXPECT_EQ(navigator.currentPage(), home);
}

} // namespace
