/*
 * Computes the visible part of a window and shifts rectangles into such an area without resizing
 * them.
 */
#include "widgets/WindowBounds.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect windowBounds(const QWidget &window) {
    QRect bounds = window.geometry();
    if (const QScreen *screen = window.screen())
        bounds = bounds.intersected(screen->availableGeometry());
    return bounds;
}

QRect inside(QRect area, const QRect &bounds) {
    // QRect::right() is left + width - 1, hence the + 1; the width test keeps clamp's lower limit
    // from exceeding its upper one.
    if (area.width() <= bounds.width())
        area.moveLeft(std::clamp(area.left(), bounds.left(), bounds.right() - area.width() + 1));
    if (area.height() <= bounds.height())
        area.moveTop(std::clamp(area.top(), bounds.top(), bounds.bottom() - area.height() + 1));
    return area;
}
