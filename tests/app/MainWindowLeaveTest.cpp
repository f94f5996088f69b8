#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "modules/auth/screens/LoginPage.h"
#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/screens/SelecionarProdutoPage.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"
#include "providers/AppStateProvider.h"
#include "support/order/OrderSeed.h"
#include "widgets/Animations.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Closing the window (or quitting) with an order form open goes through the form's own leave
// question, as its back button does.
class MainWindowLeaveTest : public testing::Test {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        SecureStore::setInstance(std::make_shared<InMemorySecureStore>());
        PreferenceStore::setInstance(std::make_shared<InMemoryPreferenceStore>());
        seed.prepararPedidos();
        appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), false);
        appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
        appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
        window = std::make_unique<MainWindow>();
        window->show();
        auto *login = qobject_cast<LoginPage *>(window->navigator().currentPage());
        ASSERT_NE(login, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([login] { return !login->isBusy(); }, 3000));
    }
    void TearDown() override {
        window.reset();
        SecureStore::setInstance(nullptr);
        PreferenceStore::setInstance(nullptr);
    }

    OrderFormPage *abrirPedido(bool comCliente = true) {
        OrderFormController::Argumentos args;
        if (comCliente)
            args.clienteInicial = OrderSeed::helper().getCliente(seed.cliente2);
        auto *form = new OrderFormPage(args, {appState, OrderSeed::helper(), clock, &window->navigator()});
        window->navigator().push(form);
        QApplication::processEvents(); // the form loads once it is up
        return form;
    }
    void adicionarItem(OrderFormPage *form) {
        form->controller().adicionarOuAtualizarProduto(*OrderSeed::helper().getProduto(seed.produtoUnidade),
                                                       2, 25.9, false, std::nullopt);
    }
    // Closes the window as the user does; true when it went.
    bool fechar() {
        window->close();
        QApplication::processEvents();
        return !window->isVisible();
    }
    static void responder(OrderFormPage *form, const QString &texto) {
        QDialog *dialog = form->dialogoAberto();
        ASSERT_NE(dialog, nullptr) << texto.toStdString();
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == texto) {
                b->click();
                QApplication::processEvents();
                return;
            }
        FAIL() << "no button " << texto.toStdString();
    }
    int pedidos() { return seed.db().query("SELECT id FROM pedidos").size(); }

    OrderSeed seed;
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(9, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowLeaveTest, AnOrderWithNothingToLoseLetsTheWindowGo) {
    OrderFormPage *form = abrirPedido(false);
    EXPECT_TRUE(fechar());
    EXPECT_EQ(form->dialogoAberto(), nullptr);
}

TEST_F(MainWindowLeaveTest, TheFormsQuestionDecidesWhetherTheWindowCloses) {
    OrderFormPage *form = abrirPedido();
    adicionarItem(form);
    EXPECT_FALSE(fechar());
    ASSERT_NE(form->dialogoAberto(), nullptr);
    EXPECT_EQ(form->dialogoAberto()->windowTitle(), QString::fromUtf8("Pedido não salvo"));
    responder(form, "Cancelar");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->navigator().currentPage(), form);
    EXPECT_EQ(form->controller().itens().size(), 1) << "the form keeps what was entered";

    EXPECT_FALSE(fechar());
    responder(form, "Sair sem salvar");
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(pedidos(), 0);
}

TEST_F(MainWindowLeaveTest, SaveAndLeaveSavesThenClosesTheWindowEvenUnderThePicker) {
    OrderFormPage *form = abrirPedido();
    adicionarItem(form);
    form->adicionarItem(); // the picker opens over the form
    ASSERT_NE(qobject_cast<SelecionarProdutoPage *>(window->navigator().currentPage()), nullptr);
    EXPECT_FALSE(fechar());
    responder(form, "Salvar e sair");
    QApplication::processEvents();
    EXPECT_EQ(pedidos(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->navigator().depth(), 1) << "the picker went with the form";
}

} // namespace
