/*
 * Draws the icons as strokes and shapes on the 24-unit grid that paintedicons::draw sets up, with
 * y growing downwards. Each method passes draw a callback that starts with a round 2-unit pen and
 * no brush, so shapes stay outlines unless the callback sets a brush or calls fill. As fill also
 * removes the pen, strokes have to come before it. Coordinates are line centres: the visible
 * stroke reaches one unit further on each side.
 */
#include "widgets/PaintedIcons.h"

#include "widgets/PaintedIconsDrawing.h"

#include <QPolygonF>
#include <QtMath>

// The client form's sections and the client cards.

using paintedicons::draw;
using paintedicons::fill;
using paintedicons::syncArrows;

namespace {

// Alternates five outer points at radius 9.5 with five inner ones at radius 4, 36 degrees apart.
// It starts at -90 degrees, which is straight up here: i = 0 gives (12, 3.3) and i = 1 about
// (14.4, 9.6). The centre lies at 12.8 because the lower points reach only to about 20.5, so the
// star looks centred in height.
QPolygonF starOutline() {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 9.5 : 4;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        points << QPointF(12 + radius * qCos(angle), 12.8 + radius * qSin(angle));
    }
    return points;
}

} // namespace

QIcon PaintedIcons::location(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // The first and last control points coincide with the tip, which keeps it pointed. The
        // inner circle is centred at 9.5, the height where the pin is widest.
        QPainterPath pin;
        pin.moveTo(12, 21.5);
        pin.cubicTo(12, 21.5, 5, 14.5, 5, 9.5);
        pin.cubicTo(5, 5.5, 8.1, 2.5, 12, 2.5);
        pin.cubicTo(15.9, 2.5, 19, 5.5, 19, 9.5);
        pin.cubicTo(19, 14.5, 12, 21.5, 12, 21.5);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
    });
}

QIcon PaintedIcons::navigation(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        QPainterPath arrow;
        arrow.moveTo(20, 4);
        arrow.lineTo(4, 10.5);
        arrow.lineTo(11, 13);
        arrow.lineTo(13.5, 20);
        arrow.closeSubpath();
        // Setting only the brush keeps the pen, so the filled arrow has rounded corners.
        p.setBrush(color);
        p.drawPath(arrow);
    });
}

QIcon PaintedIcons::map(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // Top corners alternate between 6 and 3.5 and each bottom corner lies 14.5 below its top
        // one, so the two fold lines must use the same heights as the corners they join.
        const QPointF outline[] = {{3, 6},   {9, 3.5},   {15, 6}, {21, 3.5},
                                   {21, 18}, {15, 20.5}, {9, 18}, {3, 20.5}};
        p.drawPolygon(outline, 8);
        p.drawLine(QPointF(9, 3.5), QPointF(9, 18));
        p.drawLine(QPointF(15, 6), QPointF(15, 20.5));
    });
}

QIcon PaintedIcons::block(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // The ends lie about 8.9 from the centre, so the bar runs into the ring of radius 9.
        p.drawLine(QPointF(5.7, 5.7), QPointF(18.3, 18.3));
    });
}

QIcon PaintedIcons::close(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}

QIcon PaintedIcons::publicBuilding(const QColor &color) {
    return draw(color, [](QPainter &p) {
        const QPointF roof[] = {{3, 9}, {12, 3.5}, {21, 9}};
        p.drawPolygon(roof, 3);
        // With its round caps a column covers 10.5 to 18, staying clear of the roof's stroke,
        // which ends at 10, and the base's, which starts at 19.
        for (const qreal x : {6.0, 10.0, 14.0, 18.0})
            p.drawLine(QPointF(x, 11.5), QPointF(x, 17));
        p.drawLine(QPointF(3, 20), QPointF(21, 20));
    });
}

QIcon PaintedIcons::clock(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
    });
}

QIcon PaintedIcons::check(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(5, 12.5), QPointF(10, 17.5));
        p.drawLine(QPointF(10, 17.5), QPointF(19, 7));
    });
}

QIcon PaintedIcons::chevronUp(const QColor &color) {
    return draw(color, [](QPainter &p) {
        const QPointF line[] = {{6, 15}, {12, 9}, {18, 15}};
        p.drawPolyline(line, 3);
    });
}

QIcon PaintedIcons::chevronDown(const QColor &color) {
    return draw(color, [](QPainter &p) {
        const QPointF line[] = {{6, 9}, {12, 15}, {18, 9}};
        p.drawPolyline(line, 3);
    });
}

QIcon PaintedIcons::chevronLeft(const QColor &color) {
    return draw(color, [](QPainter &p) {
        const QPointF line[] = {{15, 6}, {9, 12}, {15, 18}};
        p.drawPolyline(line, 3);
    });
}

QIcon PaintedIcons::phone(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath handset;
        handset.moveTo(6.5, 3.5);
        handset.lineTo(9.5, 3.5);
        handset.lineTo(11, 8);
        handset.lineTo(8.8, 9.6);
        handset.cubicTo(9.9, 11.9, 12.1, 14.1, 14.4, 15.2);
        handset.lineTo(16, 13);
        handset.lineTo(20.5, 14.5);
        handset.lineTo(20.5, 17.5);
        handset.cubicTo(20.5, 19.2, 19.2, 20.5, 17.5, 20.5);
        handset.cubicTo(10, 20, 4, 14, 3.5, 6.5);
        handset.cubicTo(3.5, 4.8, 4.8, 3.5, 6.5, 3.5);
        p.drawPath(handset);
    });
}

QIcon PaintedIcons::smartphone(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2, 2);
        p.drawLine(QPointF(10.5, 18), QPointF(13.5, 18));
    });
}

QIcon PaintedIcons::error(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        // The stem must already be drawn: without a pen a line paints nothing.
        fill(p, color);
        p.drawEllipse(QPointF(12, 16.5), 1.3, 1.3);
    });
}

QIcon PaintedIcons::syncProblem(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        syncArrows(p, QPointF(12, 12), 7.5);
        p.drawLine(QPointF(12, 8.5), QPointF(12, 12.5));
        fill(p, color);
        p.drawEllipse(QPointF(12, 15.5), 1.2, 1.2);
    });
}

QIcon PaintedIcons::star(const QColor &color) {
    return draw(color, [](QPainter &p) { p.drawPolygon(starOutline()); });
}

QIcon PaintedIcons::starFilled(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.setBrush(color);
        p.drawPolygon(starOutline());
    });
}

QIcon PaintedIcons::home(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(3, 11.5), QPointF(12, 3.5), QPointF(21, 11.5)}));
        // The walls start at 9.5, just under the roof line, which passes about 9.3 at x = 5.5. The
        // door shares their ground line at 20.
        p.drawPolyline(
            QPolygonF({QPointF(5.5, 9.5), QPointF(5.5, 20), QPointF(18.5, 20), QPointF(18.5, 9.5)}));
        p.drawRect(QRectF(10, 14, 4, 6));
    });
}

QIcon PaintedIcons::city(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // Both buildings stand on y = 20 and share the wall at x = 11.
        p.drawRect(QRectF(4, 8, 7, 12));
        p.drawRect(QRectF(11, 3.5, 9, 16.5));
        for (const qreal y : {7.5, 11.0, 14.5})
            p.drawLine(QPointF(14, y), QPointF(17, y));
        p.drawLine(QPointF(6.5, 12), QPointF(8.5, 12));
        p.drawLine(QPointF(6.5, 15.5), QPointF(8.5, 15.5));
    });
}
