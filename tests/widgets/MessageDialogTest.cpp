#include "widgets/MessageDialog.h"

#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Wider line spacing changes how the text is laid out, never what it says: markup in it is
// shown as written and the dialog still gives back the text as given.
TEST(MessageDialogTest, LineHeightSpacesTheLinesAndKeepsTheText) {
    const QString texto = QStringLiteral("<b>Primeiro</b> & fim.\n\nSegundo parágrafo.");
    MessageDialog normal(QStringLiteral("Título"), texto);
    MessageDialog espacado(QStringLiteral("Título"), texto);
    espacado.setLineHeight(140);

    EXPECT_EQ(espacado.text(), texto);
    const auto *label = espacado.findChild<QLabel *>(QStringLiteral("dialogText"));
    ASSERT_NE(label, nullptr);
    QTextDocument mostrado;
    mostrado.setHtml(label->text());
    EXPECT_EQ(mostrado.toPlainText(), texto);

    const auto *label0 = normal.findChild<QLabel *>(QStringLiteral("dialogText"));
    EXPECT_GT(label->heightForWidth(400), label0->heightForWidth(400) * 1.2);
}

} // namespace
