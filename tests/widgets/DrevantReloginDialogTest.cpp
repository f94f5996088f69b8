/*
 * Checks the dialog that asks for the password again, mostly through showDrevantReloginDialog(),
 * which blocks until the dialog is answered. A test therefore queues its user actions with
 * onNextDialog() first and makes the call afterwards; the actions then run inside the modal
 * dialog's event loop. ErpClientRig supplies the server and the auth object, with one account set
 * up for each test.
 */
#include "widgets/DrevantReloginDialog.h"

#include "database/DatabaseHelper.h"
#include "support/Screenshots.h"
#include "support/erp/ErpClientRig.h"
#include "widgets/BusyButton.h"
#include "widgets/MessageDialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

namespace {

class DrevantReloginDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The database is one instance for the whole process, so state left by an earlier test
        // would otherwise carry over.
        DatabaseHelper::instance().resetLocalDatabase();
        rig = std::make_unique<ErpClientRig>();
        rig->erp.setAccount("ana", "segredo1");
        // The parent has to be visible: with a hidden one the call shows nothing and returns
        // false, as the first test checks.
        context.show();
    }

    // Runs `act` on the next modal dialog once it shows.
    template <typename Dialog> void onNextDialog(std::function<void(Dialog *)> act) {
        // The timer fires once an event loop runs, here that of the modal dialog, so it must be
        // set before the blocking call. act is copied because onNextDialog() has returned by then.
        // A failed ASSERT leaves just this lambda, not the test.
        QTimer::singleShot(0, [act] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog);
        });
    }
    static void typePassword(DrevantReloginDialog *dialog, const QString &password) {
        auto *field = dialog->findChild<QLineEdit *>("reloginPassword");
        field->clear();
        QTest::keyClicks(field, password);
    }
    // Keeps events running until the login attempt ends, and gives false if that takes more than
    // 60 seconds.
    static bool waitIdle(DrevantReloginDialog *dialog) {
        return QTest::qWaitFor([dialog] { return !dialog->isConnecting(); }, 60000);
    }

    // Created in SetUp() and not as a plain member, so that the database is reset before the rig
    // exists.
    std::unique_ptr<ErpClientRig> rig;
    QWidget context;
};

TEST_F(DrevantReloginDialogTest, WithoutAUserOnlyTellsSo) {
    QString shown;
    onNextDialog<MessageDialog>([&shown](MessageDialog *notice) {
        shown = notice->windowTitle() + "|" + notice->text();
        notice->findChild<QPushButton *>("okButton")->click();
    });
    // Three blanks count as no user, so a notice takes the place of the password dialog.
    EXPECT_FALSE(showDrevantReloginDialog(&context, QString("   "), rig->auth));
    EXPECT_EQ(shown,
              QString("Usuário não identificado|Não foi possível obter o usuário desta sessão. Saia do "
                      "aplicativo e faça login novamente."));

    // Never shown. No action is queued for this call, so a dialog that did open would block the
    // test.
    QWidget hidden;
    EXPECT_FALSE(showDrevantReloginDialog(&hidden, QString("ana"), rig->auth)) << "nothing shown off screen";
}

TEST_F(DrevantReloginDialogTest, RefusalsKeepTheDialogOpenUntilTheLoginWorks) {
    bool checked = false;
    onNextDialog<DrevantReloginDialog>([this, &checked](DrevantReloginDialog *dialog) {
        EXPECT_EQ(dialog->findChild<QLabel *>("reloginUser")->text(), "ana");
        auto *field = dialog->findChild<QLineEdit *>("reloginPassword");
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        dialog->findChild<QLineEdit *>("reloginPassword")->findChild<QAction *>("togglePassword")->trigger();
        EXPECT_EQ(field->echoMode(), QLineEdit::Normal);

        // Five characters, one short of the minimum, so the dialog refuses by itself before
        // contacting the server.
        typePassword(dialog, "12345");
        dialog->findChild<QPushButton *>("connectButton")->click();
        EXPECT_EQ(dialog->errorMessage(), QString("Informe a senha (mín. 6 caracteres)."));
        EXPECT_TRUE(rig->erp.requests().isEmpty()) << "nothing sent";

        typePassword(dialog, "errada1");
        // Return in the field submits like the button does. This password has seven characters and
        // passes the length check, so the refusal comes from the server.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(dialog->isConnecting());
        EXPECT_FALSE(dialog->findChild<QPushButton *>("cancelButton")->isEnabled());
        EXPECT_FALSE(field->isEnabled());
        // Escape in a QDialog also ends up in reject(), so this stands for that key too.
        dialog->reject();
        EXPECT_TRUE(dialog->isVisible()) << "no way out while connecting";
        ASSERT_TRUE(waitIdle(dialog));
        EXPECT_EQ(dialog->errorMessage(), QString("Usuário ou senha incorretos."));
        EXPECT_TRUE(field->isEnabled());
        EXPECT_TRUE(dialog->findChild<QPushButton *>("cancelButton")->isEnabled());

        typePassword(dialog, "segredo1");
        // The accepted login closes the dialog, which lets the blocking call below return true.
        dialog->findChild<QPushButton *>("connectButton")->click();
        // A failed ASSERT above would leave the lambda early without ending the test; the flag
        // shows that the steps ran to the end.
        checked = true;
    });
    EXPECT_TRUE(showDrevantReloginDialog(&context, QString(" ana "), rig->auth));
    EXPECT_TRUE(checked);
    EXPECT_EQ(rig->api.accessToken(), rig->erp.lastIssuedAccessToken()) << "the new tokens are in use";
    EXPECT_EQ(rig->auth.obterUsuarioSalvoParaReautenticacao(), QString("ana"))
        << "saved for the automatic login";
}

TEST_F(DrevantReloginDialogTest, CancelGivesFalseAndTheSavedUserIsAskedForByDefault) {
    // This login saves the user name that the dialog falls back on when it is given std::nullopt.
    ASSERT_TRUE(rig->auth.login("ana", "segredo1").value("sucesso").toBool());
    QString user;
    onNextDialog<DrevantReloginDialog>([&user](DrevantReloginDialog *dialog) {
        user = dialog->findChild<QLabel *>("reloginUser")->text();
        dialog->findChild<QPushButton *>("cancelButton")->click();
    });
    EXPECT_FALSE(showDrevantReloginDialog(&context, std::nullopt, rig->auth));
    EXPECT_EQ(user, "ana");
}

TEST_F(DrevantReloginDialogTest, RendersInLightAndDark) {
    DrevantReloginDialog dialog("vendedor@empresa.com",
                                [](const QString &, const QString &) { return QVariantMap(); });
    dialog.show();
    // Three characters fail the length check, so the pictures include the error line and the stub
    // login function isn't needed.
    typePassword(&dialog, "123");
    dialog.findChild<QPushButton *>("connectButton")->click();
    const auto *conectar = dialog.findChild<QPushButton *>("connectButton");
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(dialog, "drevant-relogin")) {
        // A pixel near the bottom left corner serves as the background that the button's fill is
        // compared with.
        const QColor fundo = shot.image.pixelColor(2, shot.image.height() - 2);
        EXPECT_EQ(fundo.lightness() < 128, shot.dark);
        EXPECT_NE(Screenshots::fillOf(shot, dialog, *conectar), fundo) << "the filled button";
    }
    EXPECT_THAT(
        Screenshots::shownTexts(dialog),
        testing::IsSupersetOf({"vendedor@empresa.com", "Informe a senha (mín. 6 caracteres).", "Conectar"}));
}

} // namespace
