#include "app/AlreadyOpenNotice.h"

#include "support/Screenshots.h"
#include "widgets/MessageDialog.h"

#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// What a second copy on the same data directory shows before it ends: which folder is taken, and
// that the open window is the one to use; one answer closes it.
TEST(AlreadyOpenNoticeTest, NamesTheFolderAndRendersInLightAndDark) {
    const std::unique_ptr<MessageDialog> dialog =
        AlreadyOpenNotice::dialog("/home/ana/.local/share/Corvenne/Tarnelo");
    dialog->show();
    const auto *fechar = dialog->findChild<QPushButton *>("closeButton");
    ASSERT_NE(fechar, nullptr);
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(*dialog, "already-open")) {
        EXPECT_EQ(shot.image.pixelColor(2, shot.image.height() - 2).lightness() < 128, shot.dark);
        EXPECT_TRUE(Screenshots::anyPixel(shot, *dialog, *fechar, Screenshots::isPrimary)) << shot.dark;
    }
    EXPECT_THAT(
        Screenshots::shownTexts(*dialog),
        testing::ElementsAre("O Tarnelo já está aberto",
                             "O aplicativo já está aberto com a pasta de dados:\n"
                             "/home/ana/.local/share/Corvenne/Tarnelo\n\nUse a janela que já está aberta: "
                             "duas cópias ao mesmo tempo enviariam os mesmos dados ao servidor.",
                             "Fechar"));
    EXPECT_EQ(dialog->windowTitle(), "Corvenne Tarnelo V2");
}

} // namespace
