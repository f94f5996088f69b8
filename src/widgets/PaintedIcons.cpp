/*
 * Turns a drawing callback into a QIcon and supplies shapes that several icons reuse. draw
 * prepares the painter, runs the callback at once and copies the result, so callbacks may capture
 * the caller's colour by reference.
 */
#include "widgets/PaintedIcons.h"

#include "widgets/PaintedIconsDrawing.h"

#include <QPixmap>
#include <QPolygonF>

namespace paintedicons {

QIcon draw(const QColor &color, const std::function<void(QPainter &)> &paint) {
    constexpr int kSize = 48;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kSize / 24.0, kSize / 24.0);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    paint(painter);
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

void fill(QPainter &p, const QColor &color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
}

QPainterPath cloudOutline() {
    QPainterPath cloud;
    cloud.moveTo(7, 18);
    cloud.cubicTo(4.2, 18, 2.5, 16, 2.5, 13.8);
    cloud.cubicTo(2.5, 11.6, 4.2, 10, 6.3, 9.9);
    cloud.cubicTo(7, 7, 9.3, 5, 12.2, 5);
    cloud.cubicTo(15.5, 5, 17.8, 7.4, 18, 10.4);
    cloud.cubicTo(20, 10.6, 21.5, 12.2, 21.5, 14.2);
    cloud.cubicTo(21.5, 16.3, 19.8, 18, 17.6, 18);
    cloud.closeSubpath();
    return cloud;
}

// Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock. The arcs run
// from 30 to 180 and from 210 to 360 degrees, leaving two 30-degree gaps, and each head sits where
// its arc ends.
void syncArrows(QPainter &p, const QPointF &centre, qreal radius) {
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const qreal head = radius * 0.45;
    p.drawArc(circle, 30 * 16, 150 * 16);
    p.drawPolyline(QPolygonF({centre + QPointF(-radius - head, -head), centre + QPointF(-radius, 0),
                              centre + QPointF(-radius + head, -head)}));
    p.drawArc(circle, 210 * 16, 150 * 16);
    p.drawPolyline(QPolygonF({centre + QPointF(radius - head, head), centre + QPointF(radius, 0),
                              centre + QPointF(radius + head, head)}));
}

} // namespace paintedicons
