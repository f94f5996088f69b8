/*
 * Drives the settings hub inside a working navigator and checks which entries it offers, which
 * screen each one opens and when a PIN is asked for. The fixture resets the shared local database
 * and pushes a new hub per test; a login changes the user in the application state and then shows
 * the hub again, because the entries are decided on show. A click answers with the page left in
 * front, so getting the hub back means that nothing opened. PIN prompts run inside the click,
 * which is why their scripted answers are set up before it.
 */
#include "screens/ConfigAcessoPage.h"

#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"
#include "providers/AppStateProvider.h"
#include "providers/ThemeProvider.h"
#include "screens/AdminClientesPage.h"
#include "screens/AdminFerramentasPage.h"
#include "screens/ConfigBackupRestorePage.h"
#include "screens/ConfigLogoPedidoPage.h"
#include "screens/ConfigOrdemFormasCondicoesPagamentoPage.h"
#include "screens/ConfigOrdemTabelasPrecoPage.h"
#include "screens/ConfigPostgresPage.h"
#include "screens/ConfigSenhaBloqueioPage.h"
#include "screens/ConfigTemaPage.h"
#include "services/SenhaBloqueioService.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "widgets/AppBar.h"
#include "widgets/NavigationCard.h"
#include "widgets/PinField.h"
#include "widgets/SenhaBloqueioDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The members are constructed before SetUp runs, so the providers and the PIN service are handed
// the database helper before the reset. The hub itself is created in SetUp, after the reset, and
// reads that state when it is shown.
class ConfigAcessoPageTest : public testing::Test {
protected:
    void SetUp() override {
        // The helper is one instance for the whole process, so without this reset a PIN or rows
        // written by an earlier test would change the prompts and entries seen here.
        helper().resetLocalDatabase();
        // The secure store is also process-wide. It is replaced before the hub exists and taken
        // away again in TearDown, so what one test stores does not reach the next.
        SecureStore::setInstance(std::make_shared<InMemorySecureStore>());
        stack.resize(720, 1000);
        // The stack has to be visible before the push: a Qt child widget becomes visible with its
        // ancestors, and the hub fills its entries when shown.
        stack.show();
        hub = new ConfigAcessoPage({navigator, appState, theme, helper(), senha});
        navigator.push(hub);
    }
    void TearDown() override { SecureStore::setInstance(nullptr); }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Display name and login are separate arguments because the administrator test needs to vary
    // them independently; the remaining user fields are fixed filler.
    void login(const QString &nome, const QString &login = "ana") {
        appState.setUsuarioLogado(Usuario{.nome = nome,
                                          .usuario = login,
                                          .senhaHash = "x",
                                          .dataCriacao = QDateTime::currentDateTime(),
                                          .ativo = true});
        // The hub decides its entries each time it is shown.
        hub->hide();
        hub->show();
    }
    // Answers the ids in child order, by cutting the "entry_" prefix from each card's object name:
    // "entry_tema" becomes "tema". Comparing the list therefore checks the order of the entries as
    // well as their presence.
    QStringList entryIds() const {
        QStringList ids;
        for (const NavigationCard *card : hub->findChildren<NavigationCard *>())
            ids << card->objectName().mid(QString("entry_").size());
        return ids;
    }
    // Clicks an entry; returns the page now in front (the hub when nothing opened).
    QWidget *click(const char *id) {
        // The id must belong to an entry shown at the moment, since the lookup is used without a
        // null check. An administrator id needs a login with the support name first.
        hub->findChild<NavigationCard *>(QString("entry_") + id)->click();
        return navigator.currentPage();
    }
    // Builds the answer to one PIN dialog: no pin rejects it, a pin is typed and confirmed. Title
    // and pin are captured by value because the step runs after this function has returned.
    static ModalScript::Step prompt(const QString &title, const std::optional<QString> &pin) {
        return ModalScript::step<SenhaBloqueioDialog>([title, pin](SenhaBloqueioDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), title);
            if (!pin)
                return dialog->reject();
            dialog->field()->lineEdit()->setText(*pin);
            dialog->confirmButton()->click();
        });
    }

    // Members are initialised in declaration order, so preferences and clock stand before the
    // providers that take them, and the stack before the navigator that gets its address.
    InMemoryPreferenceStore preferences;
    ManualClock clock;
    AppStateProvider appState{preferences, helper(), clock};
    ThemeProvider theme{preferences};
    SenhaBloqueioService senha{helper(), 1000};
    QStackedWidget stack;
    Navigator navigator{&stack, nullptr};
    ConfigAcessoPage *hub = nullptr;
};

// Listed in the order expected on screen. The administrator entries are appended to this list, so
// they have to come last.
const QStringList kCommon = {"pivra",        "logoPedidos", "senhaBloqueio", "tema",
                             "ordemTabelas", "ordemFormas", "backup"};

TEST_F(ConfigAcessoPageTest, WithoutAUserShowsTheCommonEntriesAndTheNote) {
    EXPECT_EQ(hub->findChild<AppBar *>()->title(), "Configurações");
    EXPECT_EQ(entryIds(), kCommon);
    // Titles and subtitles in the same order as the cards; row i is compared with card i.
    const QList<std::pair<QString, QString>> texts = {
        {"Configuracao do Pivra", "Configurar o endpoint do Corvenne Pivra"},
        {"Logo nos pedidos (PDF)", "Imagem exibida nos pedidos impressos e exportados em PDF"},
        {"Senha de bloqueio (rotas e clientes)",
         "Definir senha de bloqueio do app para rotas e vinculação de clientes"},
        {"Tema do aplicativo", "Escolher padrão, escuro ou personalizar cores"},
        {"Ordem das tabelas de preço",
         "Definir prioridade: a primeira é sugerida no pedido quando aplicável"},
        {"Ordem formas e condições de pagamento",
         "Prioridade da primeira forma e da primeira condição sugeridas no pedido"},
        {"Backup e restauração", "Salvar ou restaurar cópia total dos dados locais"},
    };
    const QList<NavigationCard *> cards = hub->findChildren<NavigationCard *>();
    // Stops the test on a different number of cards, because the loop below uses the card index to
    // read the expected texts.
    ASSERT_EQ(cards.size(), texts.size());
    for (int i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->title(), texts[i].first);
        EXPECT_EQ(cards[i]->subtitle(), texts[i].second);
    }
    EXPECT_EQ(
        hub->findChild<QLabel *>("infoText")->text(),
        "As configurações estão disponíveis sem necessidade de login. Os usuários são importados quando você "
        "sincroniza.");
}

TEST_F(ConfigAcessoPageTest, OnlyTheSupportUsersDisplayNameShowsTheAdministratorEntries) {
    // The first two rows show that outer spaces and letter case do not matter. An extra word, a
    // space inside the name, or the right word in the login field instead of the display name
    // gives no administrator entries.
    const struct {
        QString nome, login;
        bool admin;
    } cases[] = {
        {" voruvir ", "ana", true}, {"VORUVIR", "x", true},     {"VORUVIR X", "ana", false},
        {"Ana", "VORUVIR", false},  {"voru vir", "ana", false},
    };
    // The rows share one hub, so going from the second row to the third also checks that the
    // administrator entries disappear again for an ordinary user.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome.toStdString());
        login(c.nome, c.login);
        const QStringList expected =
            c.admin ? kCommon + QStringList{"adminClientes", "adminFerramentas"} : kCommon;
        EXPECT_EQ(entryIds(), expected);
    }
    // Logging out alone does not rebuild the list; the hide and show that login() normally does
    // are repeated by hand here.
    appState.setUsuarioLogado(std::nullopt);
    hub->hide();
    hub->show();
    EXPECT_EQ(entryIds(), kCommon);
}

TEST_F(ConfigAcessoPageTest, EachEntryOpensItsScreenAndItsBackButtonReturns) {
    // The support name is needed because the table below includes the two administrator entries,
    // which would otherwise not be found by click().
    login("Voruvir");
    // Each predicate is a qobject_cast to the expected page class, so a wrong page fails even if
    // it shows the same title.
    const struct {
        const char *id;
        std::function<bool(QWidget *)> is;
    } cases[] = {
        {"pivra", [](QWidget *w) { return qobject_cast<ConfigPostgresPage *>(w) != nullptr; }},
        {"logoPedidos", [](QWidget *w) { return qobject_cast<ConfigLogoPedidoPage *>(w) != nullptr; }},
        {"senhaBloqueio", [](QWidget *w) { return qobject_cast<ConfigSenhaBloqueioPage *>(w) != nullptr; }},
        {"tema", [](QWidget *w) { return qobject_cast<ConfigTemaPage *>(w) != nullptr; }},
        {"ordemTabelas",
         [](QWidget *w) { return qobject_cast<ConfigOrdemTabelasPrecoPage *>(w) != nullptr; }},
        {"ordemFormas",
         [](QWidget *w) { return qobject_cast<ConfigOrdemFormasCondicoesPagamentoPage *>(w) != nullptr; }},
        {"backup", [](QWidget *w) { return qobject_cast<ConfigBackupRestorePage *>(w) != nullptr; }},
        {"adminClientes", [](QWidget *w) { return qobject_cast<AdminClientesPage *>(w) != nullptr; }},
        {"adminFerramentas", [](QWidget *w) { return qobject_cast<AdminFerramentasPage *>(w) != nullptr; }},
    };
    // Kept alive over the whole loop: no PIN has been saved, so the count of answered dialogs has
    // to remain 0 for all nine entries.
    ModalScript none;
    none.never("without a PIN no entry asks");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        QWidget *opened = click(c.id);
        EXPECT_TRUE(c.is(opened));
        // The hub plus the opened page. A depth of 3 would mean that one click pushed twice.
        EXPECT_EQ(navigator.depth(), 2);
        // The button is looked up through the opened page's own app bar, as the hub below it has
        // an app bar too. The page pointer is not used after this click.
        opened->findChild<AppBar *>()->findChild<QToolButton *>("backButton")->click();
        EXPECT_EQ(navigator.currentPage(), hub);
    }
    EXPECT_EQ(none.answered(), 0);
}

TEST_F(ConfigAcessoPageTest, GuardedEntriesOpenOnlyAfterTheRightPin) {
    login("voruvir");
    // Saved through the same service object the hub was given, so the hub sees the PIN without
    // being rebuilt.
    senha.salvarSenha("123456");
    const struct {
        const char *id;
        QString title;
    } guarded[] = {{"adminFerramentas", "Senha para Administração"},
                   {"adminClientes", "Senha para Administração"},
                   {"backup", "Senha para backup e restauração"}};
    for (const auto &g : guarded) {
        SCOPED_TRACE(g.id);
        ModalScript cancelled;
        // The script is filled before the click, which returns after the prompt has been closed;
        // the page in front can then be compared at once.
        cancelled.then(prompt(g.title, std::nullopt));
        EXPECT_EQ(click(g.id), hub) << "a cancelled prompt opens nothing";
        EXPECT_EQ(cancelled.answered(), 1);

        ModalScript right;
        right.then(prompt(g.title, "123456"));
        EXPECT_NE(click(g.id), hub);
        EXPECT_EQ(right.answered(), 1);
        // Back to the hub, so that the next guarded entry starts from the same place and its
        // cancelled prompt can be recognised by the hub staying in front.
        navigator.pop();
    }

    ModalScript none;
    none.never("the PIN screen never asks");
    // A PIN is set at this point, yet the screen that manages the PIN opens without a prompt.
    EXPECT_TRUE(qobject_cast<ConfigSenhaBloqueioPage *>(click("senhaBloqueio")))
        << "the PIN screen never asks";
    EXPECT_EQ(none.answered(), 0);
}

TEST_F(ConfigAcessoPageTest, TheRootRegistersTheHubAsTheSettingsRoute) {
    auto preferencesInstance = std::make_shared<InMemoryPreferenceStore>();
    // The window is built after the store is set and destroyed, by the inner block, before the
    // store is cleared, so it lives entirely while the instance is in place.
    PreferenceStore::setInstance(preferencesInstance);
    {
        MainWindow window;
        QWidget *page = window.navigator().pushNamed("/config");
        ASSERT_TRUE(qobject_cast<ConfigAcessoPage *>(page));
        page->findChild<AppBar *>()->findChild<QToolButton *>("backButton")->click();
        // The settings route is reached here without a user, and going back from it leads to the
        // login route.
        EXPECT_EQ(window.navigator().currentRouteName(), "/login");
    }
    PreferenceStore::setInstance(nullptr);
}

TEST_F(ConfigAcessoPageTest, RendersInLightAndDark) {
    login("Voruvir");
    // Samples a pixel near the lower left corner. Lightness runs from 0 to 255, so a value below
    // 128 counts as dark and has to agree with the look that was rendered.
    for (const auto &r : Screenshots::renderLightAndDark(*hub, "config-acesso"))
        EXPECT_EQ(Screenshots::colourAt(r, *hub, *hub, {2, r.image.height() - 2}).lightness() < 128, r.dark);
    // The support user sees the administrator's entries too, after the others.
    const auto textos = Screenshots::shownTexts(*hub);
    EXPECT_THAT(textos,
                testing::IsSupersetOf({"Configuracao do Pivra", "Tema do aplicativo", "Backup e restauração",
                                       "Administração - Clientes", "Ferramentas Administrativas"}));
    // Gives the position of a text in the shown order, or the end when it is absent; a missing
    // backup entry therefore fails the comparison below as well.
    const auto posicao = [&](const char *texto) { return std::find(textos.begin(), textos.end(), texto); };
    EXPECT_LT(posicao("Backup e restauração"), posicao("Administração - Clientes"));
}

} // namespace
