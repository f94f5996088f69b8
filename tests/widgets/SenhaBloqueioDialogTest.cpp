/*
 * Checks the prompt that asks for a six-digit PIN before an action goes on, against a real local
 * database. The tests store a PIN through the service, then call the blocking check while a queued
 * script plays the user on the modal dialog. The answer and whether a dialog showed are checked
 * apart, since a yes without a prompt and a no without a prompt are both valid outcomes. Dropping
 * the PIN table midway stands for a database failure.
 */
#include "widgets/SenhaBloqueioDialog.h"

#include "database/DatabaseHelper.h"
#include "support/Screenshots.h"
#include "widgets/PinField.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class SenhaBloqueioDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The helper is a single instance shared by the tests, and some of them drop the PIN
        // table, so the reset comes before each test takes its connection.
        helper().resetLocalDatabase();
        db = helper().database();
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Runs `script` on the prompt once it shows, then asks; `shown` tells whether it showed.
    bool ask(std::function<void(SenhaBloqueioDialog &)> script) {
        // Cleared on each call, since a test may ask twice and the earlier prompt must not count
        // for the later one.
        shown = false;
        // Queued before the blocking call: the dialog's own event loop runs it, once the dialog is
        // the active modal. The script must close the dialog, or the call below does not return.
        QTimer::singleShot(0, [this, script] {
            if (auto *dialog = qobject_cast<SenhaBloqueioDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                script(*dialog);
            }
        });
        const bool answer = verificarSenhaBloqueio(nullptr, "Senha para Administração", service);
        QCoreApplication::processEvents(); // lets an unused script run and find nothing
        return answer;
    }
    static void type(SenhaBloqueioDialog &d, const QString &text) {
        // Key clicks add to what is there, and a full field takes no further digit, so the field
        // is emptied first.
        d.field()->clear();
        QTest::keyClicks(d.field()->lineEdit(), text);
    }

    std::shared_ptr<Database> db;
    SenhaBloqueioService service{helper(), 1000};
    bool shown = false;
};

TEST_F(SenhaBloqueioDialogTest, WithoutAPinTheActionGoesOnAtOnce) {
    // No stored row and a stored empty PIN both count as having no PIN. The script would reject a
    // prompt, so a yes shows that none was needed.
    for (const std::optional<QString> &stored : {std::optional<QString>(), std::optional<QString>("")}) {
        db->execute("DELETE FROM config_senha_bloqueio");
        if (stored)
            helper().setSenhaBloqueio(*stored);
        EXPECT_TRUE(ask([](SenhaBloqueioDialog &d) { d.reject(); }));
        EXPECT_FALSE(shown);
    }
}

TEST_F(SenhaBloqueioDialogTest, OnlySixAsciiDigitsReachTheCheck) {
    service.salvarSenha("123456");
    struct Case {
        const char *name;
        std::function<void(QLineEdit *)> enter;
        QString fieldAfter;
    };
    const Case cases[] = {
        {"nothing", [](QLineEdit *) {}, ""},
        {"five digits", [](QLineEdit *e) { QTest::keyClicks(e, "12345"); }, "12345"},
        {"a letter typed", [](QLineEdit *e) { QTest::keyClicks(e, "12a456"); }, "12456"},
        {"other scripts' digits",
         [](QLineEdit *e) {
             // Typed as a keyboard of that script would: key events carrying the text.
             for (const QChar ch : QString("١٢٣٤٥٦")) {
                 // The key code is 0 because only the text carried by the event matters here: a
                 // digit outside ASCII must be refused even though Unicode classes it as a digit.
                 QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                 QApplication::sendEvent(e, &press);
             }
         },
         ""},
        {"a letter pasted",
         [](QLineEdit *e) {
             // A paste with a letter in it is refused whole, while typing drops just the letter:
             // "12a456" typed leaves "12456", pasted it leaves nothing.
             QApplication::clipboard()->setText("12a456");
             e->paste();
         },
         ""},
    };
    EXPECT_FALSE(ask([&](SenhaBloqueioDialog &d) {
        // With the PIN row gone, any database call would fail and leave no error text.
        db->execute("DROP TABLE config_senha_bloqueio");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            d.field()->clear();
            c.enter(d.field()->lineEdit());
            EXPECT_EQ(d.field()->text(), c.fieldAfter);
            // Wipes the message left by the case before, so the one checked below must come from
            // this click.
            d.field()->setErrorText({});
            d.confirmButton()->click();
            EXPECT_EQ(d.field()->errorText(), "Digite os 6 dígitos");
            EXPECT_TRUE(d.isVisible());
        }
        type(d, "1234567");
        EXPECT_EQ(d.field()->text(), "123456") << "no seventh digit";
        d.cancelButton()->click();
    }));
    EXPECT_TRUE(shown);
}

TEST_F(SenhaBloqueioDialogTest, WrongPinsKeepItOpenUntilTheRightOne) {
    service.salvarSenha("123456");
    EXPECT_TRUE(ask([](SenhaBloqueioDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Senha para Administração");
        EXPECT_TRUE(d.field()->digitsHidden());
        EXPECT_EQ(d.field()->lineEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.field()->lineEdit()->placeholderText(), "••••••");
        // The eye action switches the field from hidden to readable digits.
        d.field()->eyeAction()->trigger();
        EXPECT_EQ(d.field()->lineEdit()->echoMode(), QLineEdit::Normal);
        // Repeated to show that a wrong PIN neither closes the prompt nor uses up a limit within
        // three tries.
        for (int i = 0; i < 3; ++i) {
            type(d, "654321");
            d.confirmButton()->click();
            EXPECT_EQ(d.field()->errorText(), "Senha incorreta");
            EXPECT_EQ(d.field()->text(), "") << "the field is emptied";
            EXPECT_TRUE(d.isVisible());
            // The error line makes room for itself: the field keeps its height.
            QApplication::processEvents();
            QLineEdit *campo = d.field()->lineEdit();
            EXPECT_GE(campo->height(), campo->sizeHint().height());
            EXPECT_GE(d.height(), d.sizeHint().height());
        }
        type(d, "123456");
        // Return in the field confirms as the button does, and the right PIN ends the prompt with
        // a yes.
        QTest::keyClick(d.field()->lineEdit(), Qt::Key_Return);
    }));
}

TEST_F(SenhaBloqueioDialogTest, EscapeOrCancelAnswerNo) {
    service.salvarSenha("123456");
    EXPECT_FALSE(ask([](SenhaBloqueioDialog &d) {
        // The right PIN is typed but not confirmed, so a no here comes from Escape alone.
        type(d, "123456");
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ask([](SenhaBloqueioDialog &d) { d.close(); }));
}

TEST_F(SenhaBloqueioDialogTest, DatabaseFailuresNeverLetTheActionThrough) {
    service.salvarSenha("123456");
    EXPECT_FALSE(ask([this](SenhaBloqueioDialog &d) {
        // Dropped once the prompt is up, so the first check has passed and it is the check on
        // confirming that fails.
        db->execute("DROP TABLE config_senha_bloqueio");
        type(d, "123456");
        d.confirmButton()->click();
        EXPECT_TRUE(d.isVisible()) << "an error after Confirmar keeps the prompt";
        EXPECT_EQ(d.field()->errorText(), "");
        d.cancelButton()->click();
    }));

    // The table is still gone, so the failure now comes before any prompt. The script would accept
    // a dialog, which makes the no depend on none being shown.
    EXPECT_FALSE(ask([](SenhaBloqueioDialog &d) { d.accept(); }))
        << "the first check failing stops the action";
    EXPECT_FALSE(shown);
}

TEST_F(SenhaBloqueioDialogTest, RendersInLightAndDark) {
    service.salvarSenha("123456");
    SenhaBloqueioDialog dialog("Senha para Administração", service);
    dialog.show();
    QTest::keyClicks(dialog.field()->lineEdit(), "654321");
    dialog.confirmButton()->click();
    // Typed after the refusal: the error must stay while a new PIN is begun, and the three digits
    // appear as bullets in the texts below.
    QTest::keyClicks(dialog.field()->lineEdit(), "123");
    ASSERT_EQ(dialog.field()->errorText(), "Senha incorreta");
    const QWidget &campo = *dialog.field()->lineEdit();
    for (const auto &r : Screenshots::renderLightAndDark(dialog, "senha-bloqueio-dialog")) {
        // The refused PIN's field is framed in red in both looks.
        bool vermelho = false;
        // The frame is searched for in the three leftmost pixels at mid-height. Red must pass 150
        // and exceed green and blue by more than 40: (200, 60, 60) counts, a light grey (200, 200,
        // 200) does not.
        for (int x = 0; x < 3; ++x) {
            const QColor c = Screenshots::colourAt(r, dialog, campo, {x, campo.height() / 2});
            vermelho = vermelho || (c.red() > 150 && c.red() > c.green() + 40 && c.red() > c.blue() + 40);
        }
        EXPECT_TRUE(vermelho) << r.dark;
    }
    EXPECT_THAT(Screenshots::shownTexts(dialog),
                testing::ElementsAre("Senha para Administração",
                                     "Esta ação requer a senha de bloqueio configurada no app.",
                                     "Senha (6 dígitos)", "•••", "Senha incorreta", "Cancelar", "Confirmar"));
}

} // namespace
