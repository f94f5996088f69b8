/*
 * Checks the values the theme code computes from two brand colours, and the glass panel's fill,
 * border and shadow. Each theme is compared in three places that must agree: its colour set, its
 * Qt palette and its style sheet text. The cases are tables, and the case name is attached to most
 * checks to tell which row failed.
 */
#include "shared/theme/AppTheme.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr Argb kPrimary = 0xFF1565C0;
constexpr Argb kSecondary = 0xFFC62828;

// The brand variant leads with the secondary colour, while light and dark lead with the primary.
TEST(AppThemeTest, EachVariantHasItsLeadingColourAndSurfaces) {
    const struct {
        const char *name;
        AppTheme::Theme theme;
        bool dark;
        Argb leading;
        Argb background;
        Argb card;
        Argb text;
    } cases[] = {
        {"light", AppTheme::lightTheme(kPrimary, kSecondary), false, kPrimary, 0xFFFFFFFF, 0xFFFFFFFF,
         0xFF1A2E32},
        {"brand", AppTheme::lightThemeSystem(kPrimary, kSecondary), false, kSecondary, 0xFFFFF8F0, 0xFFFFFBF7,
         0xFF1A2E32},
        {"dark", AppTheme::darkTheme(kPrimary, kSecondary), true, kPrimary, 0xFF0A181C, 0xFF152E33,
         0xFFE8F0F2},
    };
    for (const auto &c : cases) {
        const AppTheme::Colors &colors = c.theme.colors;
        EXPECT_EQ(c.theme.dark, c.dark) << c.name;
        EXPECT_EQ(colors.leading.rgba(), c.leading) << c.name;
        EXPECT_EQ(colors.background.rgba(), c.background) << c.name;
        EXPECT_EQ(colors.card.rgba(), c.card) << c.name;
        EXPECT_EQ(c.theme.palette.color(QPalette::Window).rgba(), c.background) << c.name;
        EXPECT_EQ(c.theme.palette.color(QPalette::WindowText).rgba(), c.text) << c.name;
        // The style sheet holds decimal channels: 0xFF1565C0 must appear as rgba(21, 101, 192,
        // 255).
        EXPECT_TRUE(c.theme.styleSheet.contains(
            QStringLiteral("QFrame[role=\"appBar\"] { background: rgba(%1, %2, %3, 255)")
                .arg(qRed(c.leading))
                .arg(qGreen(c.leading))
                .arg(qBlue(c.leading))))
            << c.name;
        // A leftover placeholder is letters directly between braces; an ordinary rule block has a
        // space after its brace and does not match.
        EXPECT_FALSE(c.theme.styleSheet.contains(QRegularExpression("\\{[a-zA-Z]+\\}")))
            << "unreplaced token";
    }
}

// With a background but no border, the border takes the background's colour at alpha 77 of 255,
// about 30%.
TEST(AppThemeTest, GlassDecorationFallsBackToTranslucentWhite) {
    const QColor teal(0, 107, 118);
    const struct {
        const char *name;
        std::optional<QColor> background;
        std::optional<QColor> border;
        QColor expectedFill;
        QColor expectedBorder;
    } cases[] = {
        {"nothing given", {}, {}, QColor::fromRgba(0x80FFFFFF), QColor::fromRgba(0x40FFFFFF)},
        {"background only", teal, {}, teal, QColor(0, 107, 118, 77)},
        {"both given", teal, QColor(Qt::red), teal, QColor(Qt::red)},
    };
    for (const auto &c : cases) {
        const AppTheme::GlassDecoration d = AppTheme::glassDecoration(12, 1.5, c.background, c.border);
        EXPECT_EQ(d.fill, c.expectedFill) << c.name;
        // Compared as 8-bit channels, because QColor's own equality also looks at the colour spec
        // and its finer 16-bit components.
        EXPECT_EQ(d.borderColor.rgba(), c.expectedBorder.rgba()) << c.name;
        EXPECT_EQ(d.radius, 12);
        EXPECT_EQ(d.borderWidth, 1.5);
    }
    const AppTheme::GlassShadow shadow = AppTheme::glassShadow();
    EXPECT_EQ(shadow.color.rgba(), QColor::fromRgbF(0, 0, 0, 0.08f).rgba());
    EXPECT_EQ(shadow.offset, QPointF(0, 4));
    EXPECT_EQ(shadow.blurRadius, 10);
}

} // namespace
