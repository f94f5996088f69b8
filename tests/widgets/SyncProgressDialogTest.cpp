/*
 * Renders the synchronisation progress dialog at its starting state and partway through an upload,
 * in light and dark. Each state is set before the dialog shows, then checked through its
 * accessors, the pixels of its images and the texts on screen.
 */
#include "widgets/SyncProgressDialog.h"

#include "support/Screenshots.h"

#include <QProgressBar>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Dir = SyncProgressDirection;

TEST(SyncProgressDialogTest, RendersInLightAndDark) {
    const struct {
        const char *name;
        SyncProgress progress;
        const char *etapas;
    } looks[] = {{"sync-progresso-inicio", SyncProgressDialog::inicio(), "0 de 20 etapas"},
                 {"sync-progresso-envio", {"Enviando pedidos", 9, 22, Dir::upload}, "9 de 22 etapas"}};
    for (const auto &look : looks) {
        SCOPED_TRACE(look.name);
        SyncProgressDialog dialog;
        dialog.setProgress(look.progress);
        dialog.show();
        EXPECT_EQ(dialog.label(), look.progress.label);
        EXPECT_EQ(dialog.etapas(), look.etapas);
        const auto *barra = dialog.findChild<QProgressBar *>("syncProgressBar");
        for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(dialog, look.name)) {
            // A pixel near the bottom left corner samples the background: dark below lightness
            // 128, light otherwise.
            EXPECT_EQ(shot.image.pixelColor(2, shot.image.height() - 2).lightness() < 128, shot.dark);
            // The bar is filled from the left as far as the steps done.
            const QColor inicio = Screenshots::fillOf(shot, dialog, *barra, 2);
            // The two ends of the bar are compared. At 0 of 20 both are unfilled and match; at 9
            // of 22, about 41%, only the left end is filled, so they differ.
            const QColor fim = Screenshots::colourAt(shot, dialog, *barra, {barra->width() - 3, 5});
            EXPECT_EQ(inicio != fim, look.progress.step > 0) << shot.dark;
        }
        EXPECT_THAT(Screenshots::shownTexts(dialog),
                    testing::ElementsAre("Sincronizando...", testing::StartsWith("IMPORTANTE: "),
                                         look.progress.label.toStdString(), look.etapas));
    }
}

} // namespace
