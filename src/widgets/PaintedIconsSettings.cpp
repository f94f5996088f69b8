/*
 * Paints icons by giving draw() a colour and a callback that places lines, arcs and paths on
 * coordinates between 0 and 24. Simple shapes go straight to the painter, while outlines that mix
 * lines and curves are first gathered in a QPainterPath and drawn in one go. Where fill() is used,
 * it follows the outlines, since it changes the painter for everything drawn after it. Two angle
 * units occur: QPainter::drawArc() takes sixteenths of a degree and QPainterPath::arcTo() whole
 * degrees, both counted anticlockwise from three o'clock.
 */
#include "widgets/PaintedIcons.h"

#include "widgets/PaintedIconsDrawing.h"

#include <QPolygonF>
#include <QtMath>

// The theme, backup, settings, administration and ordering screens.

using paintedicons::draw;
using paintedicons::fill;

QIcon PaintedIcons::palette(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        QPainterPath outline;
        outline.moveTo(12, 3);
        outline.cubicTo(6.5, 3, 3, 7, 3, 12);
        outline.cubicTo(3, 17, 7, 21, 12, 21);
        // This curve and the next turn inwards from the bottom edge to (15.3, 16), making the
        // hollow at the lower right. The path then comes back to its start at (12, 3).
        outline.cubicTo(13.5, 21, 14, 20, 13.5, 18.8);
        outline.cubicTo(13, 17.5, 13.8, 16, 15.3, 16);
        outline.lineTo(17, 16);
        outline.cubicTo(19.5, 16, 21, 14.3, 21, 12);
        outline.cubicTo(21, 7, 17, 3, 12, 3);
        p.drawPath(outline);
        // The dots come after the outline so that fill() does not apply to the outline as well.
        fill(p, color);
        for (const QPointF &dot : {QPointF(7.5, 11.5), QPointF(10, 7.5), QPointF(14.5, 7.5), QPointF(17, 11)})
            p.drawEllipse(dot, 1.5, 1.5);
    });
}

QIcon PaintedIcons::sun(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int i = 0; i < 8; ++i) {
            const qreal angle = qDegreesToRadians(45.0 * i);
            // A unit vector, so the factors 7 and 9.5 below are distances from the centre. Rays
            // start 3 units outside the disc of radius 4. For i = 1 the angle is 45 degrees and
            // the ray goes from about (16.9, 16.9) to (18.7, 18.7), at the lower right because y
            // grows downwards.
            const QPointF direction(qCos(angle), qSin(angle));
            p.drawLine(QPointF(12, 12) + direction * 7, QPointF(12, 12) + direction * 9.5);
        }
    });
}

QIcon PaintedIcons::moon(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 8, 8);
        QPainterPath bite;
        bite.addEllipse(QPointF(17, 8), 7, 7);
        // Subtracting leaves a crescent open to the upper right. The centres are about 6.4 units
        // apart, so the bite crosses the disc's edge; a bite lying wholly inside the disc would
        // cut a hole instead.
        p.drawPath(disc.subtracted(bite));
    });
}

QIcon PaintedIcons::back(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(19, 12), QPointF(5, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
    });
}

QIcon PaintedIcons::save(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath body;
        body.moveTo(5, 4);
        body.lineTo(16, 4);
        body.lineTo(20, 8);
        body.lineTo(20, 20);
        body.lineTo(4, 20);
        body.lineTo(4, 5);
        // Closing the path draws the small cut corner from (4, 5) to (5, 4). The larger cut at the
        // top right is the line from (16, 4) to (20, 8).
        body.closeSubpath();
        p.drawPath(body);
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
    });
}

QIcon PaintedIcons::restore(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // A clock face with an arrow turning back round it.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -290 * 16);
        // The arrowhead sits where the arc starts, at 200 degrees, and points down. The arc is
        // drawn clockwise from there, so the arrow itself reads as turning anticlockwise.
        p.drawLine(QPointF(4.6, 15.2), QPointF(3, 11.5));
        p.drawLine(QPointF(4.6, 15.2), QPointF(8, 13.6));
        p.drawLine(QPointF(12, 8), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15, 14));
    });
}

QIcon PaintedIcons::upload(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 16), QPointF(12, 4));
        p.drawLine(QPointF(12, 4), QPointF(7, 9));
        p.drawLine(QPointF(12, 4), QPointF(17, 9));
        p.drawLine(QPointF(4, 15), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        p.drawLine(QPointF(20, 20), QPointF(20, 15));
    });
}

QIcon PaintedIcons::settings(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        QPainterPath gear;
        // Each pass adds one tooth: two points at radius 9, 12 degrees either side of the tooth's
        // middle, then two at radius 6.8 for the valley after it. For i = 0 the angles are -12,
        // 12, 12.5 and 32.5, and the next tooth begins at 33, so the flanks are almost radial.
        for (int i = 0; i < 8; ++i) {
            const qreal a0 = qDegreesToRadians(45.0 * i - 12);
            const qreal a1 = qDegreesToRadians(45.0 * i + 12);
            const qreal b0 = qDegreesToRadians(45.0 * i + 22.5 - 10);
            const QPointF outer0(12 + 9 * qCos(a0), 12 + 9 * qSin(a0));
            const QPointF outer1(12 + 9 * qCos(a1), 12 + 9 * qSin(a1));
            const QPointF inner(12 + 6.8 * qCos(b0), 12 + 6.8 * qSin(b0));
            // The first point must be a move, as a path that begins with a line starts from (0, 0)
            // and would draw a stray stroke from the corner.
            if (i == 0)
                gear.moveTo(outer0);
            else
                gear.lineTo(outer0);
            gear.lineTo(outer1);
            gear.lineTo(inner);
            gear.lineTo(12 + 6.8 * qCos(b0 + qDegreesToRadians(20.0)),
                        12 + 6.8 * qSin(b0 + qDegreesToRadians(20.0)));
        }
        // Joins the last valley point, at 347.5 degrees, to the first tooth at 348.
        gear.closeSubpath();
        p.drawPath(gear);
    });
}

QIcon PaintedIcons::chevronRight(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)}));
    });
}

QIcon PaintedIcons::info(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        fill(p, color);
        p.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
    });
}

QIcon PaintedIcons::warning(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 20.5), QPointF(2, 20.5)}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        // The triangle and the stroke are drawn before fill(), and only the dot under the stroke
        // after it.
        fill(p, color);
        p.drawEllipse(QPointF(12, 17.2), 1.2, 1.2);
    });
}

QIcon PaintedIcons::wrench(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // An open-ended jaw at the top right, its opening facing away from the handle.
        p.drawArc(QRectF(12, 3, 9, 9), 90 * 16, 270 * 16);
        // Widens the pen for the handle only, so the jaw has to be drawn first. The colour is read
        // back from the current pen, because replacing the pen would otherwise lose it.
        p.setPen(QPen(p.pen().color(), 3, Qt::SolidLine, Qt::RoundCap));
        // The handle starts on the jaw's circle at its lower left: the centre is (16.5, 7.5) and
        // the radius 4.5, and 4.5 times 0.707 is about 3.2, giving (13.3, 10.7).
        p.drawLine(QPointF(13.3, 10.7), QPointF(4.5, 19.5));
    });
}

QIcon PaintedIcons::lock(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 7.5);
        // The arc begins at (8, 7.5), where the left side ended, and the negative sweep takes it
        // clockwise over the top to (16, 7.5). A positive sweep would go underneath.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 11);
        p.drawPath(shackle);
        p.drawLine(QPointF(12, 15), QPointF(12, 17));
    });
}

QIcon PaintedIcons::eye(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath outline;
        outline.moveTo(2, 12);
        // A quadratic curve reaches only halfway to its control point, so with the control at y 2
        // the lid peaks at y 7, and the lower one bottoms out at 17. That leaves 2 units around
        // the iris, which spans 9 to 15.
        outline.quadTo(12, 2, 22, 12);
        outline.quadTo(12, 22, 2, 12);
        p.drawPath(outline);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    });
}

// Repeats the outline and iris of eye() and adds a slash. PinField swaps the two icons in place,
// so a change to the shape belongs in both methods or the eye will jump when toggled.
QIcon PaintedIcons::eyeOff(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath outline;
        outline.moveTo(2, 12);
        outline.quadTo(12, 2, 22, 12);
        outline.quadTo(12, 22, 2, 12);
        p.drawPath(outline);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
    });
}

QIcon PaintedIcons::storage(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QRectF(5, 3, 14, 5));
        p.drawLine(QPointF(5, 5.5), QPointF(5, 18.5));
        p.drawLine(QPointF(19, 5.5), QPointF(19, 18.5));
        // Only the lower half of each ellipse is drawn, as the front rim of a disc. The last one
        // has its centre at y 18.5, where the side lines end, so the rim meets them.
        p.drawArc(QRectF(5, 9.5, 14, 5), 180 * 16, 180 * 16);
        p.drawArc(QRectF(5, 16, 14, 5), 180 * 16, 180 * 16);
    });
}

QIcon PaintedIcons::image(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawPolyline(QPolygonF(
            {QPointF(3, 17), QPointF(9, 11), QPointF(14, 16), QPointF(16.5, 13.5), QPointF(21, 18)}));
        fill(p, color);
        p.drawEllipse(QPointF(16, 8.5), 1.6, 1.6);
    });
}

QIcon PaintedIcons::sort(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(4, 12), QPointF(15, 12));
        p.drawLine(QPointF(4, 17), QPointF(10, 17));
    });
}

QIcon PaintedIcons::payments(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(2, 6, 16, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(10, 11), 2.3, 2.3);
        // Shows the right and bottom edges of a second note, 3 units beyond the first one's edges
        // at x 18 and y 16.
        p.drawPolyline(QPolygonF({QPointF(5, 19), QPointF(21, 19), QPointF(21, 10)}));
    });
}

QIcon PaintedIcons::creditCard(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
        p.drawLine(QPointF(6, 15), QPointF(10, 15));
    });
}

QIcon PaintedIcons::backup(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        // Each arcTo() also draws a straight line from the current point to the start of its arc,
        // which joins the three puffs. All three sweeps are negative, so the outline runs
        // clockwise: left side, top, right side. The last arc ends at (18, 19), and closing the
        // path draws the flat base back to (7, 19).
        cloud.arcTo(QRectF(2, 10, 9, 9), 270, -180);
        cloud.arcTo(QRectF(6, 4, 12, 12), 160, -150);
        cloud.arcTo(QRectF(14, 10, 8, 9), 60, -150);
        cloud.closeSubpath();
        p.drawPath(cloud);
        p.drawLine(QPointF(12, 16.5), QPointF(12, 10.5));
        p.drawPolyline(QPolygonF({QPointF(9.5, 13), QPointF(12, 10.5), QPointF(14.5, 13)}));
    });
}

QIcon PaintedIcons::adminPanel(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(20, 5.5);
        shield.lineTo(20, 11);
        // The two curves mirror each other about x 12 and meet at the tip (12, 21.5); their
        // control points need to change in pairs.
        shield.cubicTo(20, 16, 16.5, 19.8, 12, 21.5);
        shield.cubicTo(7.5, 19.8, 4, 16, 4, 11);
        shield.lineTo(4, 5.5);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawEllipse(QPointF(12, 10), 2.2, 2.2);
        p.drawArc(QRectF(8, 13.5, 8, 6), 0, 180 * 16);
    });
}

QIcon PaintedIcons::sweep(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // The handle ends at (12, 12), on the upper edge of the brush, so the two parts touch.
        p.drawLine(QPointF(19, 3), QPointF(12, 12));
        QPainterPath brush;
        brush.moveTo(10, 10.5);
        brush.lineTo(14.5, 14);
        brush.lineTo(11, 21);
        brush.lineTo(4, 15.5);
        brush.closeSubpath();
        p.drawPath(brush);
        p.drawLine(QPointF(7.5, 18.2), QPointF(10, 15));
    });
}

QIcon PaintedIcons::refresh(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // Starts at 60 degrees, about (16, 5), and runs anticlockwise to 350, leaving a 70 degree
        // gap at the right. The arrowhead below has its corner at the start of the arc, which
        // makes the arrow point clockwise.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        p.drawPolyline(QPolygonF({QPointF(16, 2.5), QPointF(16.2, 5.2), QPointF(13.4, 6)}));
    });
}

QIcon PaintedIcons::dragHandle(const QColor &color) {
    return draw(color, [](QPainter &p) {
        for (const qreal y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(5, y), QPointF(19, y));
    });
}
