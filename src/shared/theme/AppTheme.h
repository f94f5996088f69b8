#pragma once

#include "providers/ThemeProvider.h"

#include <QColor>
#include <QPalette>
#include <QPointF>
#include <QString>

#include <optional>

class QApplication;

// The application's three looks, built from the two brand colours: a palette for Qt's own
// drawing plus a style sheet for the parts a palette cannot say (radii, app bar, cards,
// button variants). Widgets opt into those parts with the dynamic property "role" (appBar,
// card, cardTitle, sectionTitle, hint) or "variant" on buttons (outlined, text).
class AppTheme {
public:
    struct Colors {
        QColor primary;   // the colour scheme's primary
        QColor secondary; // the colour scheme's secondary
        QColor leading;   // app bar and raised buttons
        QColor onLeading;
        QColor accent; // checked controls, outlined and text buttons, links
        QColor background;
        QColor surface;
        QColor surfaceContainerHigh;
        QColor surfaceContainerHighest;
        QColor onSurface;
        QColor textSecondary;
        QColor card;
        QColor cardBorder;
        QColor inputFill;
        QColor inputBorder;
        QColor focusBorder;
        QColor outline;
        QColor error;
    };

    struct Theme {
        bool dark = false;
        Colors colors;
        QPalette palette;
        QString styleSheet;
    };

    struct GlassShadow {
        QColor color;
        QPointF offset;
        qreal blurRadius = 0;
    };

    struct GlassDecoration {
        QColor fill;
        QColor borderColor;
        qreal borderWidth = 0;
        qreal radius = 0;
        GlassShadow shadow;
    };

    // Plain light theme, the primary colour leading.
    static Theme lightTheme(Argb primary, Argb secondary);
    // Brand theme: warm surfaces, the secondary colour leading.
    static Theme lightThemeSystem(Argb primary, Argb secondary);
    static Theme darkTheme(Argb primary, Argb secondary);
    static Theme forActiveTheme(const ThemeProvider::ActiveTheme &active);

    // Installs the theme on the whole application.
    static void apply(QApplication &app, const Theme &theme);
    // The theme last applied (the light theme with default colours before that).
    static const Theme &current();
    // The calm tone of what only waits (for the ERP: nothing to correct), apart from the
    // warnings' and errors' colours: blue grey, lighter on the dark page.
    static QColor espera();

    // Frosted panel: the given background, else white at half opacity; the border in its
    // colour, else the background at 30 %, else white at a quarter.
    static GlassDecoration glassDecoration(qreal radius, qreal borderWidth,
                                           std::optional<QColor> background = {},
                                           std::optional<QColor> borderColor = {});
    static GlassShadow glassShadow();

private:
    static Theme build(bool dark, const Colors &colors);
    static QPalette buildPalette(bool dark, const Colors &colors);
    static QString buildStyleSheet(const Colors &colors);
};
