#pragma once

#include <QRect>

class QWidget;

// Where a pop-up or dialog of `window` may lie: the window's geometry, within its screen's
// available area.
QRect windowBounds(const QWidget &window);
// Moves `area` into `bounds` along each axis where it fits; where it does not, it stays.
QRect inside(QRect area, const QRect &bounds);
