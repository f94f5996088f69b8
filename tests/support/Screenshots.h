#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// Renders a widget in the application's light and dark looks, as the screen tests do. With
// TARNELO_SCREENSHOT_DIR set, each picture is also kept there as <name>-light.png and
// <name>-dark.png for a person to look at. Leaves the light theme applied.
namespace Screenshots {

struct Rendered {
    bool dark;
    QImage image;
};

QList<Rendered> renderLightAndDark(QWidget &widget, const QString &name);

} // namespace Screenshots
