/*
 * Paints icons from fixed coordinates instead of loading image files. Each public method passes
 * draw() a colour and a callback, and the callback places its shapes with the painter it receives.
 * The coordinates lie between 0 and 24, with most shapes balanced about (12, 12). Shapes drawn
 * before a fill() call use the painter as draw() set it up, so outlines come first and the parts
 * painted after fill() last. Callbacks that need the colour again capture it by reference, so they
 * must run while the caller's colour still exists.
 */
#include "widgets/PaintedIcons.h"

#include "widgets/PaintedIconsDrawing.h"

#include <QPolygonF>

#include <functional>

// The route screens. Some of their icons have a drawing of their own (the route prefix) beside the one other
// screens use.

using paintedicons::draw;
using paintedicons::fill;

namespace {

void playMark(QPainter &p, const QColor &color, qreal cx, qreal scale) {
    fill(p, color);
    p.drawPolygon(QPolygonF({QPointF(cx - 2.5 * scale, 12 - 4 * scale), QPointF(cx + 4 * scale, 12),
                             QPointF(cx - 2.5 * scale, 12 + 4 * scale)}));
}

// A basket on wheels; `mark` is drawn inside the basket before the wheels.
void basketCart(QPainter &p, const QColor &color, const std::function<void()> &mark = {}) {
    p.drawPolyline(QPolygonF({QPointF(2.5, 4), QPointF(5, 4), QPointF(7.5, 15), QPointF(18, 15)}));
    p.drawPolyline(QPolygonF({QPointF(6, 7.5), QPointF(20.5, 7.5), QPointF(18.5, 12.5), QPointF(7, 12.5)}));
    // An empty std::function throws when called, so the default is tested first. The mark runs
    // before fill() so that it is drawn with the same line pen as the basket.
    if (mark)
        mark();
    fill(p, color);
    p.drawEllipse(QPointF(8.5, 19), 1.6, 1.6);
    p.drawEllipse(QPointF(17, 19), 1.6, 1.6);
}

// The polygon closes itself from the last point back to the first. The neck is 4 units wide, and
// its foot is slanted because the right side ends at y 19 and the left at 21.
void funnel(QPainter &p) {
    p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(20, 5), QPointF(14, 12.5), QPointF(14, 19),
                             QPointF(10, 21), QPointF(10, 12.5)}));
}

} // namespace

QIcon PaintedIcons::playCircle(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        // The ring has to come before playMark(), which changes the painter through fill().
        p.drawEllipse(QPointF(12, 12), 9, 9);
        playMark(p, color, 11.5, 1.0);
    });
}

QIcon PaintedIcons::play(const QColor &color) {
    // At scale 1.6 the triangle covers x 7 to 17.4 and y 5.6 to 18.4, filling the space that the
    // ring takes up in playCircle().
    return draw(color, [&color](QPainter &p) { playMark(p, color, 11, 1.6); });
}

QIcon PaintedIcons::routeHistory(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // drawArc() counts in sixteenths of a degree, from three o'clock, with positive angles
        // anticlockwise. This starts at 200 degrees, on the lower left, and runs 290 degrees
        // clockwise to the bottom at 270, leaving a 70 degree gap. The circle's centre is (12.5,
        // 12), which is also where the two hands below meet.
        p.drawArc(QRectF(3.5, 3, 18, 18), 200 * 16, -290 * 16);
        p.drawPolyline(QPolygonF({QPointF(2.5, 9), QPointF(4, 13), QPointF(7.5, 10.5)}));
        p.drawPolyline(QPolygonF({QPointF(12.5, 7.5), QPointF(12.5, 12), QPointF(15.5, 14)}));
    });
}

QIcon PaintedIcons::filter(const QColor &color) {
    return draw(color, [](QPainter &p) { funnel(p); });
}

QIcon PaintedIcons::filterOff(const QColor &color) {
    return draw(color, [](QPainter &p) {
        funnel(p);
        // The slash goes on top of the same funnel that filter() draws, so a change to funnel()
        // keeps the two icons matched.
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

QIcon PaintedIcons::summary(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(4.5, 3, 15, 18), 2, 2);
        for (const qreal y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(8, y), QPointF(16, y));
    });
}

QIcon PaintedIcons::routeCheck(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(9.5, 17), QPointF(19, 7)}));
    });
}

QIcon PaintedIcons::skip(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        fill(p, color);
        p.drawPolygon(QPolygonF({QPointF(5, 6), QPointF(14, 12), QPointF(5, 18)}));
        // The bar has the triangle's full height, y 6 to 18, and stands 2 units beyond its tip at
        // x 14.
        p.drawRect(QRectF(16, 6, 2.5, 12));
    });
}

QIcon PaintedIcons::removeCircle(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
    });
}

QIcon PaintedIcons::routeCart(const QColor &color) {
    return draw(color, [&color](QPainter &p) { basketCart(p, color); });
}

QIcon PaintedIcons::routeCartPlus(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        // basketCart() calls the mark before it returns, so the inner callback can hold the
        // painter by reference. The stroke keeps 1 unit clear of the basket's edges at y 7.5 and
        // 12.5.
        basketCart(p, color, [&p] { p.drawLine(QPointF(13, 8.5), QPointF(13, 11.5)); });
    });
}

QIcon PaintedIcons::routeEdit(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolygon(QPolygonF(
            {QPointF(4, 20), QPointF(5, 15.5), QPointF(15.5, 5), QPointF(19, 8.5), QPointF(8.5, 19)}));
        // This runs parallel to the blunt end from (15.5, 5) to (19, 8.5). Both ends lie on the
        // long sides, so moving the outline means moving this line too.
        p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
    });
}

QIcon PaintedIcons::routePeople(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
        p.drawArc(QRectF(3, 13, 12, 10), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 8.5), 2.6, 2.6);
        // The sweep stops at 150 degrees instead of 180, at about (14.5, 16), which shortens the
        // smaller shoulder where it meets the larger one ending at x 15.
        p.drawArc(QRectF(14, 14, 8, 8), 0, 150 * 16);
    });
}

QIcon PaintedIcons::routeLocation(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath pin;
        // The outline starts and ends at (12, 21.5), so it needs no closing call. Its control
        // points mirror each other about x 12, for example 7 and 17, and must be moved in pairs to
        // keep it symmetrical.
        pin.moveTo(12, 21.5);
        pin.cubicTo(7, 15.5, 5, 12.5, 5, 9.5);
        pin.cubicTo(5, 5.5, 8, 2.5, 12, 2.5);
        pin.cubicTo(16, 2.5, 19, 5.5, 19, 9.5);
        pin.cubicTo(19, 12.5, 17, 15.5, 12, 21.5);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
    });
}

QIcon PaintedIcons::routeMap(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 4), QPointF(15, 6), QPointF(21, 4),
                                 QPointF(21, 18), QPointF(15, 20), QPointF(9, 18), QPointF(3, 20)}));
        // The folds join the corners where the top and bottom edges change direction, so their
        // ends must match the polygon's points at x 9 and 15.
        p.drawLine(QPointF(9, 4), QPointF(9, 18));
        p.drawLine(QPointF(15, 6), QPointF(15, 20));
    });
}

QIcon PaintedIcons::routeBlock(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // The ends sit on the ring at 45 degrees: 9 times 0.707 is about 6.4, giving 12 - 6.4 =
        // 5.6 and 12 + 6.4 = 18.4.
        p.drawLine(QPointF(5.6, 5.6), QPointF(18.4, 18.4));
    });
}

QIcon PaintedIcons::pending(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        fill(p, color);
        for (const qreal x : {8.0, 12.0, 16.0})
            p.drawEllipse(QPointF(x, 12), 1.4, 1.4);
    });
}

QIcon PaintedIcons::routeClock(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
    });
}

QIcon PaintedIcons::flag(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawLine(QPointF(5, 3), QPointF(5, 21));
        fill(p, color);
        // The notch at (16, 8.5) is halfway between the top at 4 and the bottom at 13.
        p.drawPolygon(
            QPolygonF({QPointF(6, 4), QPointF(19, 4), QPointF(16, 8.5), QPointF(19, 13), QPointF(6, 13)}));
    });
}

QIcon PaintedIcons::routeCalendar(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
    });
}

QIcon PaintedIcons::routeMoreVert(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        fill(p, color);
        for (const qreal y : {6.0, 12.0, 18.0})
            p.drawEllipse(QPointF(12, y), 1.8, 1.8);
    });
}

QIcon PaintedIcons::routeTrash(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        // The handle begins and ends at y 6.5, on the lid line.
        p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6.5)}));
        p.drawPolygon(QPolygonF({QPointF(6, 6.5), QPointF(18, 6.5), QPointF(17, 20.5), QPointF(7, 20.5)}));
    });
}

QIcon PaintedIcons::money(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    });
}

QIcon PaintedIcons::dashboard(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // Both columns run from y 4 to 20 with a gap of 2: 9 + 2 + 5 on the left and 5 + 2 + 9 on
        // the right. A change to one tile's height has to be taken from its neighbour.
        p.drawRect(QRectF(4, 4, 7, 9));
        p.drawRect(QRectF(13, 4, 7, 5));
        p.drawRect(QRectF(4, 15, 7, 5));
        p.drawRect(QRectF(13, 11, 7, 9));
    });
}

QIcon PaintedIcons::gift(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRect(QRectF(4, 9, 16, 4));
        p.drawRect(QRectF(5.5, 13, 13, 7.5));
        p.drawLine(QPointF(12, 9), QPointF(12, 20.5));
        // The loops are mirror images that meet at (12, 6.5) above the ribbon. The left one goes
        // anticlockwise from there to its lowest point, (9.5, 9), on the lid; the right one starts
        // at its lowest point, (14.5, 9), and ends at the meeting point.
        p.drawArc(QRectF(7, 4, 5, 5), 0, 270 * 16);
        p.drawArc(QRectF(12, 4, 5, 5), -90 * 16, 270 * 16);
    });
}

QIcon PaintedIcons::routeBusiness(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRect(QRectF(4, 4, 10, 16));
        p.drawRect(QRectF(14, 9, 6, 11));
        for (const qreal y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(7, y), QPointF(11, y));
    });
}

QIcon PaintedIcons::routePhone(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath handset;
        handset.moveTo(6.5, 3.5);
        handset.lineTo(9.5, 3.5);
        handset.lineTo(11, 8);
        handset.lineTo(9, 9.5);
        handset.cubicTo(10, 11.8, 12.2, 14, 14.5, 15);
        handset.lineTo(16, 13);
        handset.lineTo(20.5, 14.5);
        handset.lineTo(20.5, 17.5);
        handset.cubicTo(20.5, 19, 19.5, 20.5, 17.5, 20.5);
        handset.cubicTo(10, 20, 4, 14, 3.5, 6.5);
        // The last curve returns to the starting point (6.5, 3.5), which closes the outline
        // without a closing call.
        handset.cubicTo(3.5, 4.5, 5, 3.5, 6.5, 3.5);
        p.drawPath(handset);
    });
}

QIcon PaintedIcons::badge(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawEllipse(QPointF(8.5, 11), 2, 2);
        p.drawLine(QPointF(13, 10), QPointF(18, 10));
        p.drawLine(QPointF(13, 14), QPointF(17, 14));
    });
}
