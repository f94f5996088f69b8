#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <functional>

// The one painter behind every PaintedIcons icon, and the shapes several icon families share.
// Only the PaintedIcons*.cpp files include this.
namespace paintedicons {

// Paints on a 24 x 24 grid with a round 2-unit pen of `color` and no brush; the pixmap is twice
// that size for sharp rendering on high-density screens.
QIcon draw(const QColor &color, const std::function<void(QPainter &)> &paint);

// Fills what follows in `color`, without an outline.
void fill(QPainter &p, const QColor &color);

QPainterPath cloudOutline();

// Two arrows chasing each other round a circle.
void syncArrows(QPainter &p, const QPointF &centre, qreal radius);

} // namespace paintedicons
