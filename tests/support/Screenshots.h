#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

// Renders a widget in the application's light and dark looks, as the screen tests do. With
// TARNELO_SCREENSHOT_DIR set, each picture is also kept there as <name>-light.png and
// <name>-dark.png for a person to look at. Leaves the light theme applied. The messages shown over
// the widget's window keep the time they have left while the pictures are taken: drawing both
// looks on a busy machine can take longer than a message shows.
namespace Screenshots {

struct Rendered {
    bool dark;
    QImage image;
};

QList<Rendered> renderLightAndDark(QWidget &widget, const QString &name);
// The same, with `inEachLook` run in each look once a dialog has taken its size and before the
// picture is taken: checks of what that look gives, or a placement the dialog redoes itself when
// the look changes (keeping inside its window).
QList<Rendered> renderLightAndDark(QWidget &widget, const QString &name,
                                   const std::function<void(bool dark)> &inEachLook);
// Keeps a picture the test made itself (two windows composed as they sit on the screen) under
// TARNELO_SCREENSHOT_DIR as <name>.png, when it is set.
void keep(const QImage &image, const QString &name);

// What a picture shows, for the checks beside it: the texts of the labels, buttons, fields,
// combo boxes, tabs and group boxes visible in the widget, top to bottom and left to right,
// blanks left out. UTF-8, so that gtest prints a failing list as text.
std::vector<std::string> shownTexts(const QWidget &widget);

// The picture's colour at a point of one of the widget's parts, in the part's own coordinates.
QColor colourAt(const Rendered &shot, const QWidget &widget, const QWidget &part, QPoint point);
// The picture's colour at the middle of the part's left edge, `inset` pixels in: a part's own
// fill beside its text.
QColor fillOf(const Rendered &shot, const QWidget &widget, const QWidget &part, int inset = 4);
// Whether some pixel of the part, or of `area` in the part's coordinates, is of a kind: a message
// in red, a row's mark, text drawn by a delegate where the part's own texts say nothing.
bool anyPixel(const Rendered &shot, const QWidget &widget, const QWidget &part,
              const std::function<bool(const QColor &)> &match, QRect area = {});
// Whether the area shows more than one colour: something drawn on it rather than a plain fill.
bool drawsIn(const Rendered &shot, const QWidget &widget, const QWidget &part, QRect area = {});

// Kinds of colour the checks look for, loose enough for the shades of both looks: the red of
// errors and destructive answers, the orange of warnings, the green of success, the default
// primary teal of chosen states and main buttons.
bool isRed(const QColor &colour);
bool isOrange(const QColor &colour);
bool isGreen(const QColor &colour);
bool isPrimary(const QColor &colour);

} // namespace Screenshots
