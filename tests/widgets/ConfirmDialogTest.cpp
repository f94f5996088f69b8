/*
 * Plays several user actions on the confirmation dialog and checks that a click on the confirm
 * button is the one that ends in Accepted. Further tests check that its texts are shown literally,
 * that Cancelar is the default, and that the colours suit both looks.
 */
#include "widgets/ConfirmDialog.h"

#include "support/Screenshots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(ConfirmDialogTest, OnlyTheConfirmButtonSaysYes) {
    struct Case {
        const char *name;
        // Must have closed the dialog by the time it returns, because the loop checks visibility
        // right after it without waiting.
        std::function<void(ConfirmDialog &)> act;
        int result;
    };
    // Enter counts as no even when the confirm button itself receives the key, so the last case
    // expects Rejected where a click would give Accepted.
    const Case cases[] = {
        {"confirm button", [](ConfirmDialog &d) { d.confirmButton()->click(); }, QDialog::Accepted},
        {"Cancelar", [](ConfirmDialog &d) { d.cancelButton()->click(); }, QDialog::Rejected},
        {"Esc", [](ConfirmDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
        {"window closed", [](ConfirmDialog &d) { d.close(); }, QDialog::Rejected},
        {"Enter", [](ConfirmDialog &d) { QTest::keyClick(d.cancelButton(), Qt::Key_Return); },
         QDialog::Rejected},
        {"Enter on the confirm button",
         [](ConfirmDialog &d) { QTest::keyClick(d.confirmButton(), Qt::Key_Return); }, QDialog::Rejected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConfirmDialog dialog("Apagar", "Primeiro.\n\nSegundo.", "Sim, Apagar Tudo");
        // open() returns at once, whereas exec() would block before the action could run.
        dialog.open();
        c.act(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
    }
}

TEST(ConfirmDialogTest, ShowsItsTextsAsPlainText) {
    ConfirmDialog dialog("Apagar <b>tudo</b>", "Linha 1\n\nLinha 2", "Sim, Limpar Tudo");
    EXPECT_EQ(dialog.windowTitle(), "Apagar <b>tudo</b>");
    const auto *text = dialog.findChild<QLabel *>("dialogText");
    EXPECT_EQ(text->text(), "Linha 1\n\nLinha 2");
    // With QLabel's default, Qt::AutoText, a text that looks like HTML would be rendered as
    // markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.confirmButton()->text(), "Sim, Limpar Tudo");
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancelar");
    // Enter in a QDialog goes to the default button, so it has to be the one that changes nothing.
    EXPECT_TRUE(dialog.cancelButton()->isDefault());
}

TEST(ConfirmDialogTest, RendersInLightAndDark) {
    ConfirmDialog dialog(
        "Apagar Todos os Pedidos",
        "ATENÇÃO: Esta ação irá apagar TODOS os pedidos e seus itens do aplicativo.\n\nDeseja "
        "continuar?",
        "Sim, Apagar Tudo");
    dialog.show();
    for (const auto &r : Screenshots::renderLightAndDark(dialog, "confirm-dialog")) {
        // The only red in the dialog is the button that says yes, in both looks.
        const QColor sim = Screenshots::fillOf(r, dialog, *dialog.confirmButton());
        // Red above twice the green tells a red fill from a grey one, whose channels are nearly
        // equal, without tying the test to an exact shade.
        EXPECT_GT(sim.red(), 2 * sim.green()) << r.dark;
        const QColor nao = Screenshots::fillOf(r, dialog, *dialog.cancelButton());
        EXPECT_EQ(nao, Screenshots::colourAt(r, dialog, dialog, {2, 2})) << "a text button, no fill";
        EXPECT_EQ(Screenshots::colourAt(r, dialog, dialog, {2, 2}).lightness() < 128, r.dark);
    }
    // ElementsAre fixes the order as well: title, text, Cancelar, then the confirm button.
    EXPECT_THAT(Screenshots::shownTexts(dialog),
                testing::ElementsAre("Apagar Todos os Pedidos",
                                     "ATENÇÃO: Esta ação irá apagar TODOS os pedidos e seus itens do "
                                     "aplicativo.\n\nDeseja continuar?",
                                     "Cancelar", "Sim, Apagar Tudo"));
}

} // namespace
