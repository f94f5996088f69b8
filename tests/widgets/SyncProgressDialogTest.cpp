#include "widgets/SyncProgressDialog.h"

#include "support/Screenshots.h"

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
        for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(dialog, look.name))
            EXPECT_EQ(shot.image.pixelColor(2, shot.image.height() - 2).lightness() < 128, shot.dark);
    }
}

} // namespace
