/*
 * Runs the login page against a scripted Pivra server and ERP, from the click on the button to the
 * home signal, a message or a dialog. The fixture prepares a login that succeeds, and a test
 * changes one answer before it opens the page or logs in. The login goes on while the test waits,
 * so a dialog's answer must be scheduled with whenDialog before typeAndLogin, and results are read
 * after waitIdle. Opening a second page over the same stores stands for the next start of the app.
 * The two-factor dialog is also tested alone, with a callback in place of the server.
 */
#include "modules/auth/screens/LoginPage.h"

#include "core/network/ApiException.h"
#include "database/DatabaseHelper.h"
#include "modules/auth/screens/CompanyGroupSelectionDialog.h"
#include "modules/auth/screens/TwoFactorDialog.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "platform/RecordingUrlOpener.h"
#include "providers/AppStateProvider.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "support/erp/ErpClientRig.h"
#include "support/pivra/FakePivraServer.h"
#include "utils/AppVersion.h"
#include "widgets/BusyButton.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Acts on the next modal dialog of type T once it shows (dialogs open from the login's worker).
template <typename T> void whenDialog(std::function<void(T *)> act, int attempts = 250) {
    // Looks every 20 ms and passes over a modal window of another type; 250 more tries make about
    // five seconds before the test fails. The timer runs inside the dialog's own event loop, so
    // the action can work the dialog while the login waits for it. The action is copied into each
    // timer, but what it captures by reference must outlive the wait.
    QTimer::singleShot(20, [act, attempts] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        if (attempts > 0)
            whenDialog<T>(act, attempts - 1);
        else
            ADD_FAILURE() << "no dialog of the expected type showed";
    });
}

// Holds the servers, the stores and the page of one test. The stores outlive the page, so a test
// may call open() again and find what the last login left behind.
class LoginPageTest : public testing::Test {
protected:
    void SetUp() override {
        // The database helper and the message history are shared by the whole process, so what an
        // earlier test left there is cleared first.
        DatabaseHelper::instance().resetLocalDatabase();
        MessageBar::clearHistory();
        // Written to the same secure store that dependencies() reads, so the page finds the fake
        // server's address when it opens.
        EndpointConfigRepository(rig.secureStore).save(EndpointConfig{.pivraApiBaseUrl = pivra.baseUrl()});
        // The account Pivra answers with has to agree with the ERP: its address, its token, and
        // person 321, who appears both in the users list and in the path of the branches route. If
        // one differs, the login no longer reaches the home route.
        account.drevantUrl = rig.erp.rootUrl();
        account.hadrelPersonId = 321;
        rig.erp.acceptAccessToken(account.accessToken);
        rig.erp.appRoute("GET", "users")
            .reply(FakeErpServer::okReply(QJsonObject{
                {"usuarios",
                 QJsonArray{QJsonObject{{"email", account.email}, {"idPessoa", 321}, {"vendedor", "S"}}}}}));
        rig.erp.appRoute("GET", "users/321/filiais")
            .reply(FakeErpServer::okReply(QJsonArray{QJsonObject{{"a", 1}}}));
        // The standing answer to a login; tests that need another one replace it or put one before
        // it.
        pivra.loginRoute().reply(ScriptedReply::json(200, FakePivraServer::loginAnswer(account)));
    }

    // Points the page at the rig's stores, clients and clock, and at a recording opener, so that
    // no address reaches the system's browser.
    LoginPage::Dependencies dependencies() {
        return LoginPage::Dependencies{.endpoints = EndpointConfigRepository(rig.secureStore),
                                       .preferences = &rig.preferences,
                                       .drevantApi = &rig.api,
                                       .drevantAuth = &rig.auth,
                                       .clock = &rig.clock,
                                       .urlOpener = &opener};
    }
    void open() {
        // The signal spy is made anew with each page, so home->count() starts again at 0 and
        // speaks only of the latest start. It has to exist before the events run, or a remembered
        // entry could pass unseen.
        page = std::make_unique<LoginPage>(appState, dependencies());
        home = std::make_unique<QSignalSpy>(page.get(), &LoginPage::homeRequested);
        page->resize(900, 820);
        page->show();
        QCoreApplication::processEvents(); // the remembered entry starts after the first frame
        // Waits out a remembered entry if there is one. The assertion leaves only open(), not the
        // test that called it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isBusy(); }, 60000));
    }
    void typeAndLogin(const QString &email = "vendedor@empresa.com", const QString &password = "s3nha") {
        field("emailField")->setText(email);
        field("passwordField")->setText(password);
        // The click returns while the login is still running; call waitIdle() before reading its
        // outcome.
        button()->click();
    }
    bool waitIdle() const {
        return QTest::qWaitFor([this] { return !page->isBusy(); }, 60000);
    }
    QLineEdit *field(const char *name) const { return page->findChild<QLineEdit *>(name); }
    BusyButton *button() const { return page->findChild<BusyButton *>("loginButton"); }
    QLabel *label(const char *name) const { return page->findChild<QLabel *>(name); }
    QString lastMessage() const {
        // Empty when nothing was shown, which the tests use to tell a quiet end from a message.
        return MessageBar::history().isEmpty() ? QString() : MessageBar::history().last().text;
    }

    // The order matters: appState is built from the rig above it, and members are destroyed from
    // the last to the first, so the spy and the page go before the servers and stores they use.
    FakePivraServer pivra;
    ErpClientRig rig;
    AppStateProvider appState{rig.preferences, DatabaseHelper::instance(), rig.clock};
    RecordingUrlOpener opener;
    FakePivraAccount account;
    std::unique_ptr<LoginPage> page;
    std::unique_ptr<QSignalSpy> home;
};

TEST_F(LoginPageTest, ShowsItsTextsAndWhetherThePlatformIsConfigured) {
    open();
    // The pill is filled in separately, so an idle page may not know yet whether the server is
    // configured.
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->isPivraConfigured(); }, 60000));
    EXPECT_EQ(label("pivraPillText")->text(), "Pivra: configurado");
    EXPECT_EQ(label("loginVersion")->text(), "Versão " + AppVersion::getFullVersion());
    EXPECT_EQ(field("emailField")->placeholderText(), "E-mail do Pivra");
    EXPECT_EQ(field("passwordField")->placeholderText(), "Senha");
    EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password);
    auto *eye = field("passwordField")->findChild<QAction *>("togglePassword");
    EXPECT_EQ(eye->toolTip(), "Mostrar");
    eye->trigger();
    EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->toolTip(), "Ocultar");
    EXPECT_EQ(button()->text(), "Entrar");
    EXPECT_EQ(page->findChild<QToolButton *>("settingsButton")->toolTip(), "Configuracoes");

    // A lone slash, written past the repository's save, leaves no usable address. The page notices
    // only once it is told to reload.
    rig.secureStore.write(EndpointConfigRepository::keyPivraApiBaseUrl(), "/");
    page->reloadSettings();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isPivraConfigured(); }, 60000));
    EXPECT_EQ(label("pivraPillText")->text(), QString("Pivra: não configurado"));
}

TEST_F(LoginPageTest, BlankFieldsAreRefusedBeforeAnyRequest) {
    open();
    // Spaces alone count as blank, and both fields complain at once.
    typeAndLogin("   ", "");
    EXPECT_EQ(label("emailError")->text(), "Informe o e-mail cadastrado no Pivra.");
    EXPECT_EQ(label("passwordError")->text(), "Informe a senha do Pivra.");
    EXPECT_FALSE(page->isBusy());
    // The empty log also shows that opening the page without a remembered login asks Pivra
    // nothing.
    EXPECT_TRUE(pivra.requests().isEmpty());
}

TEST_F(LoginPageTest, ALoginEndsOnTheHomeRouteAndTheNextStartEntersByItself) {
    open();
    QSignalSpy settings(page.get(), &LoginPage::settingsRequested);
    typeAndLogin();
    // Busy must hold as soon as the click returns, or the second click below could start another
    // login.
    EXPECT_TRUE(page->isBusy());
    EXPECT_EQ(button()->text().trimmed(), "Entrando...");
    EXPECT_FALSE(page->findChild<QToolButton *>("settingsButton")->isEnabled());
    button()->click(); // a second login is ignored
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(home->count(), 1);
    // One request for the two clicks.
    EXPECT_EQ(pivra.requestsTo(FakePivraServer::loginPath()).size(), 1);
    EXPECT_TRUE(lastMessage().isEmpty()) << lastMessage().toStdString();
    EXPECT_EQ(DatabaseHelper::instance().getConfigPostgres()->cnpj, QString("12345678000190"));
    EXPECT_EQ(button()->text(), "Entrar");
    EXPECT_TRUE(label("loginStatus")->isHidden());

    page->findChild<QToolButton *>("settingsButton")->click();
    EXPECT_EQ(settings.count(), 1);

    // The next start: the remembered login enters without the platform's login.
    pivra.http().clearLog();
    open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return home->count() == 1; }, 60000));
    EXPECT_TRUE(pivra.requestsTo(FakePivraServer::loginPath()).isEmpty());
}

TEST_F(LoginPageTest, FailuresShowInTheMessageBarOrTheIncompleteAccessDialog) {
    open();
    // This refusal serves one login only; the next one gets the answer from SetUp and so gets as
    // far as the linking. The escapes are the two UTF-8 bytes of “á” read as two characters, the
    // damage the page is expected to repair.
    pivra.loginRoute().then(FakePivraServer::errorReply(401, "E-mail ou senha inv\u00c3\u00a1lidos"));
    typeAndLogin();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lastMessage(), QString("E-mail ou senha inválidos")) << "accents repaired";
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    EXPECT_EQ(home->count(), 0);

    // No seller can be had for the user: a linking refusal, shown in its own dialog.
    DatabaseHelper::instance().database()->executeScript(
        "CREATE TRIGGER no_seller BEFORE INSERT ON vendedores BEGIN SELECT RAISE(ABORT, 'x'); END;");
    MessageBar::clearHistory();
    QString shown;
    // Only the first 34 characters of the text are kept, up to “mas nao”, so the rest of its
    // wording may change.
    whenDialog<MessageDialog>([&shown](MessageDialog *dialog) {
        shown = dialog->windowTitle() + "|" + dialog->text().left(34) + "|" +
                dialog->findChild<QPushButton *>("okButton")->text();
        dialog->findChild<QPushButton *>("okButton")->click();
    });
    typeAndLogin();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shown, "Acesso incompleto|Login autorizado no Pivra, mas nao|Entendi");
    // The refusal is told in the dialog alone, not a second time in the bar.
    EXPECT_TRUE(MessageBar::history().isEmpty());
    EXPECT_EQ(home->count(), 0);
}

TEST_F(LoginPageTest, TwoFactorCodeIsAskedForStaffAndCanBeRetried) {
    // A staff answer that carries a challenge instead of a finished login; the target is shown in
    // the dialog as it stands.
    QJsonObject challenge{
        {"erpContext", QJsonObject{{"isStaff", true}}},
        {"twoFactor", QJsonObject{{"challengeId", "ch-9"}, {"deliveryTarget", "s***@corvenne"}}}};
    pivra.loginRoute().reply(ScriptedReply::json(200, challenge));
    pivra.verifyRoute("ch-9").then(FakePivraServer::errorReply(400, "Codigo invalido"));
    open();

    QStringList seen;
    whenDialog<TwoFactorDialog>([&seen](TwoFactorDialog *dialog) {
        seen << dialog->windowTitle() << dialog->findChild<QLabel *>("deliveryTarget")->text();
        // The spaces around the code are on purpose: the request checked at the end must carry
        // 000000 without them.
        dialog->findChild<QLineEdit *>("codeField")->setText(" 000000 ");
        dialog->findChild<QPushButton *>("validateButton")->click();
        // While the code is being checked the dialog cannot be cancelled, so an answer does not
        // arrive for a dialog already given up.
        EXPECT_TRUE(dialog->isVerifying());
        EXPECT_FALSE(dialog->findChild<QPushButton *>("cancelButton")->isEnabled());
        // Waiting here keeps events running inside the timer's callback, so the refusal can arrive
        // while the dialog stays open.
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVerifying(); }, 60000));
        seen << MessageHistory::last().text;
        EXPECT_TRUE(dialog->isVisible()) << "a refused code keeps the dialog open";
        dialog->findChild<QPushButton *>("cancelButton")->click();
    });
    typeAndLogin("suporte@corvenne.example");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(seen, (QStringList{"Codigo de seguranca", "s***@corvenne", "Codigo invalido"}));
    // The cancel's message comes after the refused code's and is the last one in the history.
    EXPECT_EQ(lastMessage(), "Validacao de 2 fatores cancelada.");
    EXPECT_EQ(pivra.requestsTo(FakePivraServer::verifyPath("ch-9")).first().jsonBody(),
              QJsonObject({{"code", "000000"}}));
}

// The login's worker waits for the dialog while the code is checked: with a single shared worker
// thread (a one-core machine) the check must still run, not wait behind the login for ever.
TEST_F(LoginPageTest, AVerifiedCodeEntersEvenWithASingleWorkerThread) {
    // The global pool belongs to the whole process, so its size is kept in order to be put back
    // for the tests that follow.
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    pivra.loginRoute().reply(
        ScriptedReply::json(200, QJsonObject{{"erpContext", QJsonObject{{"isStaff", true}}},
                                             {"twoFactor", QJsonObject{{"challengeId", "ch-1"}}}}));
    pivra.verifyRoute("ch-1").reply(ScriptedReply::json(200, FakePivraServer::loginAnswer(account)));
    open();
    bool checked = false;
    whenDialog<TwoFactorDialog>([&checked, threads](TwoFactorDialog *dialog) {
        dialog->findChild<QLineEdit *>("codeField")->setText("123456");
        dialog->findChild<QPushButton *>("validateButton")->click();
        // An accepted code closes the dialog; a check stuck behind the login leaves it visible
        // until the wait runs out, and checked stays false.
        checked = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 60000);
        // A stuck check gets its thread back, so that the dialog and the test can end.
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    });
    typeAndLogin("suporte@corvenne.example");
    ASSERT_TRUE(waitIdle());
    // Put back here too, for the case where the dialog never showed and its action did not run.
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    EXPECT_TRUE(checked) << "the code check waited behind the login";
    EXPECT_EQ(home->count(), 1) << lastMessage().toStdString();
}

TEST_F(LoginPageTest, CancellingTheGroupChoiceEndsTheLogin) {
    // Starts from the answer that would succeed, so the group choice is the one thing that holds
    // the login up.
    QJsonObject answer = FakePivraServer::loginAnswer(account);
    answer.insert("companyGroups", QJsonArray{QJsonObject{{"id", "1"}, {"name", "Um"}},
                                              QJsonObject{{"id", "2"}, {"name", "Dois"}}});
    // toObject() gives a copy, so the changed context has to be inserted into the answer again.
    QJsonObject erp = answer.value("erpContext").toObject();
    erp.insert("operationalAccessAllowed", false);
    erp.insert("requiresTenantSelection", true);
    answer.insert("erpContext", erp);
    pivra.loginRoute().reply(ScriptedReply::json(200, answer));
    open();
    int offered = 0;
    whenDialog<CompanyGroupSelectionDialog>([&offered](CompanyGroupSelectionDialog *dialog) {
        offered = dialog->findChild<QListWidget *>("groupList")->count();
        dialog->findChild<QPushButton *>("cancelButton")->click();
    });
    typeAndLogin();
    ASSERT_TRUE(waitIdle());
    // Both groups of the answer reach the list before the choice is cancelled.
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(lastMessage(), "Selecao de grupo empresarial cancelada.");
}

TEST_F(LoginPageTest, UpdateNotices) {
    open();
    // A forced update: no "Continuar", and "Baixar" opens only a web address.
    pivra.updatesRoute().reply(
        ScriptedReply::json(200, FakePivraServer::updateAnswer(false, true, "3.0.0", "javascript:alert(1)")));
    QStringList seen;
    whenDialog<MessageDialog>([&seen](MessageDialog *dialog) {
        seen << dialog->windowTitle() << dialog->text();
        // A missing button is the expected result here, so its absence is written down as a word
        // and compared with the rest.
        seen << (dialog->findChild<QPushButton *>("continueButton") ? "continuar" : "sem continuar");
        Screenshots::renderLightAndDark(*dialog, "login-update-forced");
        // Rejecting is what Escape or closing the window would do; a forced update must stay open
        // after it.
        dialog->reject();
        EXPECT_TRUE(dialog->isVisible()) << "a forced update cannot be dismissed";
        // This does close the dialog, but the login ends there: nothing is opened, stored or told
        // in the bar.
        dialog->findChild<QPushButton *>("downloadButton")->click();
    });
    typeAndLogin();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(seen,
              (QStringList{"Atualizacao obrigatoria",
                           "Existe uma nova versao do Tarnelo V2: 3.0.0 build 7.\n\nNova versao disponivel.",
                           "sem continuar"}));
    EXPECT_TRUE(opener.opened.isEmpty()) << "a script address is never handed to the system";
    EXPECT_EQ(home->count(), 0);
    EXPECT_FALSE(DatabaseHelper::instance().getConfigPostgres()) << "nothing stored";
    EXPECT_TRUE(MessageBar::history().isEmpty());

    // An optional one: "Baixar" opens the address and the login goes on.
    pivra.updatesRoute().reply(ScriptedReply::json(
        200, FakePivraServer::updateAnswer(true, false, "2.5.0", "https://x.example/t.msi")));
    whenDialog<MessageDialog>([](MessageDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Atualizacao disponivel");
        EXPECT_TRUE(dialog->findChild<QPushButton *>("continueButton"));
        dialog->findChild<QPushButton *>("downloadButton")->click();
    });
    typeAndLogin();
    ASSERT_TRUE(waitIdle());
    // The list covers both logins of this test, so one address means that the first added none.
    // The same holds for the single home signal below.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://x.example/t.msi")});
    EXPECT_EQ(home->count(), 1);
}

TEST_F(LoginPageTest, DismissingAnOptionalUpdateEndsTheLoginQuietly) {
    open();
    pivra.updatesRoute().reply(
        ScriptedReply::json(200, FakePivraServer::updateAnswer(true, false, "2.5.0", "")));
    whenDialog<MessageDialog>([](MessageDialog *dialog) {
        // An empty address leaves nothing to open, so the button is disabled rather than failing
        // on a click.
        EXPECT_FALSE(dialog->findChild<QPushButton *>("downloadButton")->isEnabled())
            << "nothing to download";
        // Rejecting is not the same as going on without the update: the login stops, with no home
        // signal and no message.
        dialog->reject();
    });
    typeAndLogin();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(home->count(), 0);
    EXPECT_TRUE(MessageBar::history().isEmpty());
}

TEST_F(LoginPageTest, ARefusedRememberedEntryFillsABlankEmailField) {
    open();
    typeAndLogin();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(home->count(), 1);
    // Takes away the person the stored user is linked to, so the remembered login can be read but
    // no longer enters.
    DatabaseHelper::instance().database()->execute("UPDATE usuarios SET id_pessoa = NULL");

    open();
    // The new page's field was blank, so the address comes from the remembered login. The entry is
    // then forgotten, and the next start will not try it again.
    EXPECT_EQ(field("emailField")->text(), "vendedor@empresa.com");
    EXPECT_EQ(home->count(), 0);
    EXPECT_TRUE(lastMessage().isEmpty());
    EXPECT_FALSE(rig.preferences.contains(RememberedPivraLoginService::kUserLoginKey));
}

// Without the identity platform the remembered entry stops at the update check. Its reason
// stays over a form that holds the remembered e-mail until the user acts, in both looks.
TEST_F(LoginPageTest, AStartWithoutThePlatformKeepsTheReasonAndTheEmailUntilTheNextAction) {
    open();
    typeAndLogin();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(home->count(), 1);
    // The first login needed the update check to pass, so the failure is set only now, for the
    // second start.
    pivra.updatesRoute().reply(ScriptedReply::json(503, "{}"));

    open();
    EXPECT_EQ(home->count(), 0);
    EXPECT_EQ(field("emailField")->text(), "vendedor@empresa.com");
    MessageBar *bar = MessageBar::current(page.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().startsWith("Nao foi possivel validar a versao do app"))
        << bar->text().toStdString();
    // The bar does not close by a timer; it waits for the user, which the moves below tell apart.
    EXPECT_EQ(bar->durationMs(), MessageBar::kUntilNextAction);
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(*page, "login-sem-pivra"))
        EXPECT_EQ(Screenshots::fillOf(shot, *page, *bar, 4), MessageBar::errorColor()) << shot.dark;
    // Moving the pointer leaves the same bar in place, while a key typed into the form removes it.
    QTest::mouseMove(field("passwordField"));
    EXPECT_EQ(MessageBar::current(page.get()), bar) << "a pointer passing by is no action";
    QTest::keyClick(field("passwordField"), Qt::Key_S);
    EXPECT_EQ(MessageBar::current(page.get()), nullptr);
}

TEST(TwoFactorDialogTest, RendersInLightAndDark) {
    // Nothing is submitted in this test, so the callback only has to exist.
    TwoFactorDialog dialog(TwoFactorChallenge{"ch", "a***@empresa.com"},
                           [](const QString &) { return PivraLoginResult(); });
    dialog.show();
    const auto *validar = dialog.findChild<QWidget *>("validateButton");
    const auto *cancelar = dialog.findChild<QWidget *>("cancelButton");
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(dialog, "two-factor")) {
        // A pixel of the background must be dark in the dark theme and light in the other, split
        // at half the lightness scale.
        EXPECT_EQ(shot.image.pixelColor(2, shot.image.height() - 2).lightness() < 128, shot.dark);
        // "Validar" is the filled answer in the primary colour; "Cancelar" a text button.
        const QColor cheio = Screenshots::fillOf(shot, dialog, *validar, 8);
        EXPECT_GT(cheio.green(), cheio.red() + 40) << shot.dark;
        // A text button has no fill of its own, so its colour equals the dialog's background near
        // the corner.
        EXPECT_EQ(Screenshots::fillOf(shot, dialog, *cancelar, 2), shot.image.pixelColor(2, 2)) << shot.dark;
    }
    EXPECT_THAT(
        Screenshots::shownTexts(dialog),
        testing::ElementsAre("Codigo de seguranca", "Codigo", "a***@empresa.com", "Cancelar", "Validar"));
}

// The reason of a refused code sits in the dialog's layout above the buttons: laid over them
// it hid "Validar" and took the click meant for it.
TEST(TwoFactorDialogTest, ARefusedCodeLeavesValidarUncoveredForTheNextTry) {
    int tries = 0;
    TwoFactorDialog dialog(TwoFactorChallenge{"ch", "a***@empresa.com"}, [&tries](const QString &) {
        ++tries;
        // The return after the throw is not reached, but it gives the lambda its result type;
        // without it the type would be void and would not match the login result the callback
        // gives.
        throw ApiException("Codigo invalido ou expirado. Solicite um novo codigo e tente novamente.", 400);
        return PivraLoginResult();
    });
    dialog.show();
    auto *validar = dialog.findChild<QPushButton *>("validateButton");
    dialog.findChild<QLineEdit *>("codeField")->setText("000000");
    validar->click();
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVerifying(); }, 60000));
    const MessageBar *bar = MessageBar::current(&dialog);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // A refused code uses the bar's ordinary colour, not the error colour seen on the login page.
    EXPECT_EQ(bar->background(), MessageBar::defaultColor());
    // Brings a widget's rectangle into the dialog's coordinates, so that widgets with different
    // parents can be compared.
    const auto emDialogo = [&dialog](const QWidget *w) {
        return QRect(w->mapTo(&dialog, QPoint()), w->size());
    };
    // Each part must be clear of the bar and also still inside the dialog: making room for the
    // message may not push the buttons out of the window.
    for (const char *nome : {"validateButton", "cancelButton", "codeField"}) {
        const QWidget *parte = dialog.findChild<QWidget *>(nome);
        EXPECT_FALSE(emDialogo(bar).intersects(emDialogo(parte))) << nome;
        EXPECT_TRUE(dialog.rect().contains(emDialogo(parte))) << nome;
    }
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(dialog, "two-factor-refused"))
        EXPECT_EQ(Screenshots::fillOf(shot, dialog, *bar, 4), MessageBar::defaultColor()) << shot.dark;
    EXPECT_THAT(
        Screenshots::shownTexts(dialog),
        testing::ElementsAre("Codigo de seguranca", "Codigo", "000000", "a***@empresa.com",
                             "Codigo invalido ou expirado. Solicite um novo codigo e tente novamente.",
                             "Cancelar", "Validar"));

    // The next click lands on whatever is drawn under the button's middle.
    const QPoint meio = validar->mapTo(&dialog, validar->rect().center());
    // Sending the click straight to the button would work even if something covered it. childAt
    // finds what really lies at that point, and the click goes there in that widget's own
    // coordinates.
    QWidget *alvo = dialog.childAt(meio);
    ASSERT_NE(alvo, nullptr);
    QTest::mouseClick(alvo, Qt::LeftButton, {}, alvo->mapFrom(&dialog, meio));
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVerifying(); }, 60000));
    // The first try was the click above; a second one is counted only if this click reached the
    // button.
    EXPECT_EQ(tries, 2) << "the click reached " << alvo->metaObject()->className();
}

TEST_F(LoginPageTest, RendersInLightAndDark) {
    open();
    // The green dot is checked below, so the picture has to wait until the server is known to be
    // configured.
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->isPivraConfigured(); }, 60000));
    page->resize(1000, 760);
    field("emailField")->setText("vendedor@empresa.com");
    const auto *ponto = page->findChild<QWidget *>("pivraPillDot");
    const auto *entrar = page->findChild<QWidget *>("loginButton");
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(*page, "login")) {
        EXPECT_EQ(shot.image.pixelColor(4, shot.image.height() / 2).lightness() < 128, shot.dark);
        // A configured server shows a green dot beside its name.
        const QColor verde = Screenshots::colourAt(shot, *page, *ponto, ponto->rect().center());
        // Compared by a margin between channels and not by an exact colour, so the shade may
        // differ between the two themes.
        EXPECT_GT(verde.green(), verde.red() + 40) << shot.dark;
        const QColor botao = Screenshots::fillOf(shot, *page, *entrar, 12);
        EXPECT_GT(botao.blue(), botao.red() + 60) << "the main button in the primary colour, " << shot.dark;
    }
    const auto textos = Screenshots::shownTexts(*page);
    // Other texts, such as the version, are on the page too, so only these three are required.
    EXPECT_THAT(textos, testing::IsSupersetOf({"Pivra: configurado", "vendedor@empresa.com", "Entrar"}));
    EXPECT_FALSE(page->findChild<QWidget *>("emailError")->isVisible()) << "no complaint before a try";
}

} // namespace
