// The helper that answers the dialogs of the screen tests (tests/support/ModalScript): each of its
// guards is what keeps a screen test honest, so each is tried here against real modal dialogs.
#include "support/ModalScript.h"
#include "support/QtTestPrinters.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// What exec() answers for a dialog nobody but the test closed.
constexpr int kLeftAlone = 42;

// Shows `dialog` modally and answers its result; closes it with kLeftAlone after `after` when
// nothing else did, so that a script that fails to answer it fails the test instead of blocking it.
int execLeftFor(QDialog &dialog, std::chrono::milliseconds after) {
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&dialog] { dialog.done(kLeftAlone); });
    timer.start(after);
    return dialog.exec();
}

// A message box named `name`.
void nameBox(QMessageBox &box, const QString &name) {
    box.setObjectName(name);
    box.setWindowTitle(name);
    box.setText(name);
}

// Each step answers the next dialog of its kind, in order, handed to it as that kind; a step that
// names an object answers only the dialog of that name.
TEST(ModalScriptTest, TypedStepsAnswerTheirDialogsInOrder) {
    QStringList seen;
    ModalScript script;
    script
        .then<QInputDialog>([&](QInputDialog *d) {
            ASSERT_NE(d, nullptr) << "handed a dialog of another kind";
            seen << "entrada";
            d->setTextValue("Loja Centro");
            d->accept();
        })
        .then<QMessageBox>("confirmacao", [&](QMessageBox *d) {
            ASSERT_NE(d, nullptr) << "handed a dialog of another kind";
            seen << d->objectName();
            d->done(7);
        });

    QInputDialog input;
    EXPECT_EQ(execLeftFor(input, 60s), QDialog::Accepted);
    EXPECT_EQ(input.textValue(), "Loja Centro");
    QMessageBox box;
    nameBox(box, "confirmacao");
    EXPECT_EQ(execLeftFor(box, 60s), 7);
    EXPECT_EQ(seen.join(','), "entrada,confirmacao");
    EXPECT_EQ(script.answered(), 2);
    EXPECT_EQ(script.pending(), 0);
}

// A modal the step in line does not answer (another kind, or its kind under another name: a busy
// dialog, a question of the application's own) is left to whoever closes it; the step then
// answers its own dialog when it shows.
TEST(ModalScriptTest, ADialogOfAnotherKindIsWaitedOut) {
    QStringList answered;
    ModalScript script;
    script
        .then<QInputDialog>([&](QInputDialog *d) {
            ASSERT_NE(d, nullptr) << "handed a dialog of another kind";
            answered << "entrada";
            d->accept();
        })
        .then<QMessageBox>("segunda", [&](QMessageBox *d) {
            ASSERT_NE(d, nullptr) << "handed a dialog of another kind";
            answered << d->objectName();
            d->done(7);
        });

    // Each left up for a good many of the script's looks at the screen, and passed over each time.
    QMessageBox first;
    nameBox(first, "primeira");
    EXPECT_EQ(execLeftFor(first, 300ms), kLeftAlone) << "the script closed a dialog of another kind";
    EXPECT_EQ(answered.join(','), "");
    QInputDialog input;
    EXPECT_EQ(execLeftFor(input, 60s), QDialog::Accepted);
    EXPECT_EQ(execLeftFor(first, 300ms), kLeftAlone) << "the script closed a dialog of another name";
    EXPECT_EQ(answered.join(','), "entrada");
    EXPECT_EQ(script.pending(), 1);

    QMessageBox second;
    nameBox(second, "segunda");
    EXPECT_EQ(execLeftFor(second, 60s), 7);
    EXPECT_EQ(answered.join(','), "entrada,segunda");
    EXPECT_EQ(script.pending(), 0);
}

// Once the script says that no dialog of a kind may show, one that does fails the test with the
// reason given, and is closed so that the test goes on; a dialog of another kind is no concern of
// that step.
TEST(ModalScriptTest, AForbiddenDialogFailsItsTest) {
    ModalScript script;
    script.then<QInputDialog>([](QInputDialog *d) { d->accept(); })
        .never<QMessageBox>("a pergunta de saída não devia aparecer");

    QInputDialog input;
    EXPECT_EQ(execLeftFor(input, 60s), QDialog::Accepted);
    QInputDialog another;
    EXPECT_EQ(execLeftFor(another, 300ms), kLeftAlone) << "a dialog of another kind was closed";

    QMessageBox forbidden;
    nameBox(forbidden, "saida");
    int result = kLeftAlone;
    EXPECT_NONFATAL_FAILURE(
        result = execLeftFor(forbidden, 60s),
        "QMessageBox \"saida\" titled \"saida\" showed: a pergunta de saída não devia aparecer");
    EXPECT_EQ(result, QDialog::Rejected) << "the forbidden dialog was left up";
    EXPECT_EQ(script.answered(), 2);
    EXPECT_EQ(script.pending(), 0);
}

// A script that is not met fails its test: a step whose dialog does not show within the deadline
// (naming what was up instead, which it closes), and steps still expected when the script goes.
TEST(ModalScriptTest, AScriptThatIsNotMetFailsItsTest) {
    {
        SCOPED_TRACE("a step past its deadline");
        ModalScript script(200ms);
        script.then<QInputDialog>([](QInputDialog *d) { d->accept(); });
        QMessageBox other;
        nameBox(other, "outra");
        int result = kLeftAlone;
        EXPECT_NONFATAL_FAILURE(result = execLeftFor(other, 60s),
                                "modal script step 1, a QInputDialog, met no such dialog within 200 ms; "
                                "active modal: QMessageBox \"outra\" titled \"outra\"");
        EXPECT_EQ(result, QDialog::Rejected) << "the script left the dialog up after failing";
        EXPECT_EQ(script.pending(), 1);
        // Failed once: the script's end adds nothing.
    }
    {
        SCOPED_TRACE("steps left at the end");
        EXPECT_NONFATAL_FAILURE(
            {
                ModalScript script;
                script.then<QInputDialog>([](QInputDialog *d) { d->accept(); })
                    .then<QMessageBox>("fim", [](QMessageBox *d) { d->accept(); })
                    .never("nada depois");
            },
            "the modal script ended with 2 dialog(s) expected and never shown: QInputDialog, QMessageBox "
            "\"fim\"");
    }
}

} // namespace
