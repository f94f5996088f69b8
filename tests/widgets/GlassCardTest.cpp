/*
 * Lays a GlassCard over a plain red backdrop, then checks that the child keeps within the padding
 * and that a grabbed picture shows the backdrop through the panel.
 */
#include "widgets/GlassCard.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(GlassCardTest, ChildSitsInsideThePaddingAndTheBackgroundShowsThrough) {
    QWidget backdrop;
    backdrop.setAutoFillBackground(true);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, QColor(200, 0, 0));
    backdrop.setPalette(palette);
    backdrop.resize(300, 200);

    auto *label = new QLabel("Cliente");
    // The first 16 is the padding that the checks below measure from panelRect().
    auto *card = new GlassCard(label, 16, 12, std::nullopt, 1, std::nullopt, &backdrop);
    card->setGeometry(0, 0, 300, 200);
    backdrop.show();

    const QRectF panel = card->panelRect();
    EXPECT_GE(label->geometry().left(), panel.left() + 16);
    EXPECT_GE(label->geometry().top(), panel.top() + 16);
    EXPECT_LE(label->geometry().right(), panel.right() - 16);

    const QImage image = backdrop.grab().toImage();
    if (const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        image.save(dir + "/glass-card.png");
    }
    // Four pixels in from the panel's left edge is still within the padding, so the label can't
    // cover the point.
    const QColor centre = image.pixelColor(panel.toRect().left() + 4, panel.toRect().center().y());
    EXPECT_GT(centre.red(), centre.green()) << "translucent: the red backdrop tints the panel";
    // The backdrop has no green at all, so this much green has to come from the card.
    EXPECT_GT(centre.green(), 150) << "frosted: mostly white";
}

} // namespace
