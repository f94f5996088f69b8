/*
 * Drives the real main window from login to a sent order, against the servers of a demo tenant,
 * and checks the screens, the local database and what the server received. The fixture stores the
 * tenant's address, then opens the window; its helpers find the current page, log in, run a
 * synchronisation and query the database. One test logs in as two kinds of user, the other follows
 * a single order through its statuses. Work that finishes later is awaited with a limit of 60
 * seconds.
 */
#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "core/config/EndpointConfigRepository.h"
#include "database/DatabaseHelper.h"
#include "modules/auth/screens/CompanyGroupSelectionDialog.h"
#include "modules/auth/screens/LoginPage.h"
#include "modules/auth/screens/TwoFactorDialog.h"
#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/screens/OrderListPage.h"
#include "modules/order/screens/SelecionarProdutoPage.h"
#include "modules/order/widgets/BuscaClienteSheet.h"
#include "modules/order/widgets/PedidoClienteWidget.h"
#include "modules/order/widgets/ProdutoPickerRow.h"
#include "modules/sync/services/SyncService.h"
#include "providers/AppStateProvider.h"
#include "screens/ConfigAcessoPage.h"
#include "screens/HomePage.h"
#include "support/ModalScript.h"
#include "support/demo/DemoClientes.h"
#include "support/demo/DemoEmpresa.h"
#include "support/demo/DemoTenant.h"
#include "widgets/MenuCard.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The road a newcomer takes in the demo, through the application's own window and screens,
// against the demo tenant's servers: the logins the README gives, a synchronisation, an order.
class DemoRoadTest : public testing::Test {
protected:
    void SetUp() override {
        // Saved before the window is created, so that the application starts with the tenant's
        // address already in place.
        EndpointConfigRepository().save(EndpointConfig{.pivraApiBaseUrl = tenant.pivraUrl()});
        window = std::make_unique<MainWindow>();
        window->show();
    }
    // The window goes first, while the tenant it talks to still exists.
    void TearDown() override { window.reset(); }

    // Null when the current page is of another type, so it also serves as a test of which screen
    // is showing.
    template <typename T> T *tela() const { return qobject_cast<T *>(window->navigator().currentPage()); }
    QString ultimaMensagem() const {
        const QList<MessageBar::Shown> h = MessageBar::history();
        return h.isEmpty() ? QString() : h.last().text;
    }

    // Types the login and waits for the home screen.
    HomePage *entrar(const DemoTenant::Login &login) {
        LoginPage *pagina = tela<LoginPage>();
        EXPECT_NE(pagina, nullptr);
        // The login page may still be busy when it appears; the fields are filled in only once it
        // is idle. On failure the result is null, which callers must check, since an ASSERT cannot
        // be used in a function that returns a value.
        if (!pagina || !QTest::qWaitFor([pagina] { return !pagina->isBusy(); }, 60000))
            return nullptr;
        pagina->findChild<QLineEdit *>("emailField")->setText(login.email);
        pagina->findChild<QLineEdit *>("passwordField")->setText(login.senha);
        pagina->findChild<QPushButton *>("loginButton")->click();
        // A login that never reaches home prints the last message bar text as the reason.
        EXPECT_TRUE(QTest::qWaitFor([this] { return tela<HomePage>() != nullptr; }, 60000))
            << ultimaMensagem().toStdString();
        return tela<HomePage>();
    }

    // Presses the home screen's sync button and waits for the run to end; its message.
    QString sincronizar(HomePage *home) {
        auto *botao = home->findChild<QPushButton *>("syncButton");
        // Failures come back as text too, so the caller's comparison with the expected message
        // prints what went wrong.
        if (!botao->isEnabled())
            return QStringLiteral("the sync button is disabled");
        // Counted before the click because the history may already hold messages. Waiting only for
        // the progress dialog to be gone could succeed before it had even opened, and an older
        // message would then be taken for the result.
        const qsizetype antes = MessageBar::history().size();
        botao->click();
        if (!QTest::qWaitFor([&] { return !home->progressoDialog() && MessageBar::history().size() > antes; },
                             60000))
            return QStringLiteral("the run did not end");
        return ultimaMensagem();
    }
    static QString estado(const QString &codigoPedido) {
        return DatabaseHelper::instance()
            .database()
            ->scalar("SELECT status FROM pedidos WHERE codigo = ?", {codigoPedido})
            .toString();
    }
    // A table name cannot be bound as an SQL parameter, so it is put into the text; callers pass
    // fixed names from this test.
    static qint64 contar(const char *tabela) {
        return DatabaseHelper::instance()
            .database()
            ->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tabela)))
            .toLongLong();
    }

    // Declared before window, so it is also destroyed after it.
    DemoTenant tenant;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DemoRoadTest, EachDemoLoginReachesHome) {
    // The logins as the README gives them.
    const struct {
        const char *quem;
        DemoTenant::Login login;
        bool suporte;
    } cases[] = {{"seller", {"marina.costa@serraazul.example", "demo1234"}, false},
                 {"support user", {"suporte@corvenne.example", "demo1234"}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quem);
        // Each case starts from an empty local database and a new window, so the second login does
        // not inherit the first one's session. The assignment builds the new window before it
        // destroys the one from SetUp() or the previous case.
        DatabaseHelper::instance().resetLocalDatabase();
        window = std::make_unique<MainWindow>();
        window->show();
        ModalScript dialogos;
        // The answers are queued before the login starts, in the order the dialogs are expected:
        // first the code, then the company group. The seller queues none.
        if (c.suporte)
            dialogos
                .then<TwoFactorDialog>([](TwoFactorDialog *d) {
                    d->findChild<QLineEdit *>("codeField")->setText("123456");
                    d->findChild<QPushButton *>("validateButton")->click();
                })
                .then<CompanyGroupSelectionDialog>([](CompanyGroupSelectionDialog *d) {
                    auto *grupos = d->findChild<QListWidget *>("groupList");
                    // A failed ASSERT leaves only this lambda, so the group is then not chosen and
                    // the login does not go on from here.
                    ASSERT_EQ(grupos->count(), 1);
                    emit grupos->itemClicked(grupos->item(0));
                });
        HomePage *home = entrar(c.login);
        ASSERT_NE(home, nullptr);
        // Zero means that every queued answer was used, so the support user did meet both dialogs.
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(window->appState().isStaff(), c.suporte);
        EXPECT_EQ(ConfigAcessoPage::isUsuarioSuporte(window->appState().usuario()), c.suporte)
            << "the staff login sees the administrator entries";
    }
}

// Follows one order from draft to finalised to synchronised. Each stage relies on the one before:
// the first run supplies the clients and products the order needs, and the code read from the
// draft identifies the order in later checks, both locally and on the server.
TEST_F(DemoRoadTest, ASellerSynchronisesTakesAnOrderAndTheNextRunSendsIt) {
    HomePage *home = entrar(DemoTenant::vendedor());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(sincronizar(home), SyncService::mensagemConcluida());
    // Everything the README says comes down.
    const struct {
        // The 648 rows are 324 products times 2, which matches the two price tables and the two
        // stores.
        const char *tabela;
        qint64 linhas;
    } baixados[] = {
        {"clientes", 48},
        {"clientes_lojas", 54},
        {"produtos", 324},
        {"produto_embalagens", 324},
        {"produtos_fotos", 324},
        {"tabelas_preco", 2},
        {"produtos_tabelas_preco", 648},
        {"produtos_estoque", 648},
        {"cidades", 5570},
        {"formas_pagamento", 8},
        {"condicoes_pagamento", 8},
        {"lojas", 2},
        {"pedidos", 6},
    };
    for (const auto &b : baixados)
        EXPECT_EQ(contar(b.tabela), b.linhas) << b.tabela;

    // The seller works in two stores and picks the main one; then a new order: a client found by
    // name, a product from the picker.
    auto *lojas = home->findChild<QComboBox *>("lojaSelector");
    // The selector is filled some time after the home screen appears, so the store's name is
    // awaited before it is looked up.
    ASSERT_TRUE(
        QTest::qWaitFor([lojas] { return lojas->findText("Serra Azul Matriz Campinas") >= 0; }, 60000));
    lojas->setCurrentIndex(lojas->findText("Serra Azul Matriz Campinas"));
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test emits it itself.
    emit lojas->activated(lojas->currentIndex());
    home->findChild<MenuCard *>("menu_pedidos")->click();
    auto *lista = tela<OrderListPage>();
    ASSERT_NE(lista, nullptr);
    lista->findChild<QToolButton *>("btnNovoPedido")->click();
    auto *form = tela<OrderFormPage>();
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    QTest::mouseClick(form->findChild<QWidget *>("clienteBox"), Qt::LeftButton);
    BuscaClienteSheet *busca = form->findChild<PedidoClienteWidget *>()->buscaAberta();
    ASSERT_NE(busca, nullptr);
    QTest::keyClicks(busca->findChild<QLineEdit *>("txtBuscaCliente"), "Jorge");
    auto *clientes = busca->findChild<QListView *>("listaClientesBusca");
    // Exactly one client may match, which makes it certain that the click on row 0 picks the
    // intended one.
    ASSERT_EQ(clientes->model()->rowCount(), 1);
    // Item views receive mouse events on their viewport, and visualRect() gives coordinates
    // relative to it.
    QTest::mouseClick(clientes->viewport(), Qt::LeftButton, {},
                      clientes->visualRect(clientes->model()->index(0, 0)).center());
    QApplication::processEvents();
    ASSERT_TRUE(form->controller().clienteSelecionado());

    form->findChild<QToolButton *>("btnAdicionarItem")->click();
    SelecionarProdutoPage *seletor = form->seletorAberto();
    ASSERT_NE(seletor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([seletor] { return !seletor->carregando(); }, 60000));
    QTest::keyClicks(seletor->findChild<QLineEdit *>("txtBuscaProduto"), "Arroz Tipo 1 Boa Safra");
    // The picker's rows are looked up by local id, so the id is first read from the database by
    // product code.
    const qint64 arroz = DatabaseHelper::instance()
                             .database()
                             ->scalar("SELECT id FROM produtos WHERE codigo = '10001'")
                             .toLongLong();
    ASSERT_NE(seletor->linha(arroz), nullptr);
    seletor->linha(arroz)->findChild<QPushButton *>("btnAddRemove")->click();
    seletor->findChild<QToolButton *>("btnFechar")->click();
    QApplication::processEvents();
    ASSERT_EQ(form->controller().itens().size(), 1);
    form->findChild<QPushButton *>("btnSalvarPedido")->click();

    // Back on the list, the draft is finalised with the others.
    ASSERT_EQ(tela<OrderListPage>(), lista) << ultimaMensagem().toStdString();
    // The order just saved must be the only draft: the six orders that came down with the first
    // run include none, or the count would be higher than 1.
    const DbRows rascunhos =
        DatabaseHelper::instance().database()->query("SELECT codigo FROM pedidos WHERE status = 'rascunho'");
    ASSERT_EQ(rascunhos.size(), 1);
    const QString codigo = rascunhos[0].value("codigo").toString();
    ASSERT_TRUE(QTest::qWaitFor([lista] { return !lista->carregando(); }, 60000));
    lista->findChild<QToolButton *>("btnFinalizarTodos")->click();
    ASSERT_NE(lista->dialogoAberto(), nullptr);
    // wait() reports only a signal that arrives while it is running, so finishing has to happen
    // after the click has returned, from the event loop.
    QSignalSpy finalizados(lista, &OrderListPage::finalizacaoConcluida);
    for (QPushButton *b : lista->dialogoAberto()->findChildren<QPushButton *>())
        if (b->text() == "Finalizar Todos")
            b->click();
    ASSERT_TRUE(finalizados.wait(60000));
    EXPECT_EQ(estado(codigo), "finalizado");
    // Finalising is local: the status has changed, but the server has no order with this code
    // until the next run.
    EXPECT_TRUE(tenant.pedidos().recordsWithCode(codigo).isEmpty());

    // The next run sends it: the home screen's five-minute pause is lifted by tapping the logo
    // three times.
    emit lista->backRequested();
    // Going back must lead to the same home page object, since the pointer from the login is used
    // again below.
    ASSERT_EQ(tela<HomePage>(), home);
    for (int i = 0; i < 3; ++i)
        home->findChild<QToolButton *>("logoButton")->click();
    EXPECT_EQ(sincronizar(home), SyncService::mensagemConcluida());
    const QList<QJsonObject> enviados = tenant.pedidos().recordsWithCode(codigo);
    // One record, not merely some: the run must send the order without duplicating it.
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_EQ(enviados[0].value("idVendedor").toInteger(), demo::pessoas().first().idPessoa);
    // The server keeps the client as its ERP person id.
    EXPECT_EQ(enviados[0].value("idCliente").toInteger(), demo::clientes().at(1).idPessoa());
    EXPECT_EQ(enviados[0].value("itens").toArray().size(), 1);
    // The local row moves on from "finalizado" once the run has delivered the order.
    EXPECT_EQ(estado(codigo), "sincronizado");
}

} // namespace
