/*
 * Checks that the busy dialog stays visible through both Escape and close(), and that it shows its
 * text in a light and a dark look.
 */
#include "widgets/BusyDialog.h"

#include "support/Screenshots.h"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(BusyDialogTest, StaysUntilItsOwnerClosesItAndRendersInLightAndDark) {
    BusyDialog dialog("Gerando PDF...");
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.text(), "Gerando PDF...");
    // A pixel near the corner stands for the background; lightness below 128 of 255 counts as
    // dark.
    for (const auto &r : Screenshots::renderLightAndDark(dialog, "busy-dialog"))
        EXPECT_EQ(Screenshots::colourAt(r, dialog, dialog, {2, 2}).lightness() < 128, r.dark);
    EXPECT_THAT(Screenshots::shownTexts(dialog), testing::ElementsAre("Gerando PDF..."));
    dialog.hide();
}

} // namespace
