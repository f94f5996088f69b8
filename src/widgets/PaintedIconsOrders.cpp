/*
 * Draws icons through paintedicons::draw, on a 24-unit grid with a round 2-unit pen and no brush
 * at the start. Most shapes are outlines whose parts meet at shared coordinates, so moving one
 * part usually means moving its neighbour. With no brush, a later shape does not hide what lies
 * under it, and overlaps have to be left out of the drawing by hand. Solid parts come from fill, a
 * brush or a filled path, and marks inside a cloud use a thinner pen set after the outline.
 */
#include "widgets/PaintedIcons.h"

#include "widgets/PaintedIconsDrawing.h"

#include <QPolygonF>
#include <QTransform>

// The order screens and the order list's statuses and actions.

using paintedicons::cloudOutline;
using paintedicons::draw;
using paintedicons::fill;

QIcon PaintedIcons::cart(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(2, 4), QPointF(5, 4), QPointF(7.5, 15), QPointF(18, 15),
                                  QPointF(20, 7), QPointF(6, 7)}));
        // Called after the basket because it removes the pen; the wheels are solid discs.
        fill(p, color);
        p.drawEllipse(QPointF(9, 19), 1.6, 1.6);
        p.drawEllipse(QPointF(17, 19), 1.6, 1.6);
    });
}

QIcon PaintedIcons::plusCircle(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
    });
}

QIcon PaintedIcons::pencil(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolygon(
            QPolygonF({QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
        // Both ends lie exactly on the long edges of the body, where x + y is 20 on one side and
        // 28 on the other.
        p.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
    });
}

QIcon PaintedIcons::trash(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6)}));
        // The bin's top edge lies on the lid line at y = 6, and the handle above starts and ends
        // on that line too.
        p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
    });
}

QIcon PaintedIcons::tag(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolygon(
            QPolygonF({QPointF(3, 3), QPointF(11, 3), QPointF(21, 13), QPointF(13, 21), QPointF(3, 11)}));
        p.drawEllipse(QPointF(7.5, 7.5), 1.5, 1.5);
    });
}

QIcon PaintedIcons::truck(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRect(QRectF(2, 6, 12, 10));
        // The cab starts and ends on x = 14, the back wall it shares with the cargo box. The
        // wheels, centred at 18 with radius 2, touch the floor at 16.
        p.drawPolyline(
            QPolygonF({QPointF(14, 9), QPointF(18, 9), QPointF(21, 12.5), QPointF(21, 16), QPointF(14, 16)}));
        p.drawEllipse(QPointF(6.5, 18), 2, 2);
        p.drawEllipse(QPointF(17, 18), 2, 2);
    });
}

QIcon PaintedIcons::shield(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath path;
        path.moveTo(12, 2.5);
        path.lineTo(20, 5.5);
        path.cubicTo(20, 13, 17, 18.5, 12, 21.5);
        path.cubicTo(7, 18.5, 4, 13, 4, 5.5);
        // Closing the path draws the upper left edge, the mirror of the first line.
        path.closeSubpath();
        p.drawPath(path);
    });
}

QIcon PaintedIcons::receipt(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // The lower edge runs from right to left, alternating between 21.5 and 19.5 to give the
        // torn look.
        p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(19, 2.5), QPointF(19, 21.5), QPointF(16.5, 19.5),
                                 QPointF(14, 21.5), QPointF(12, 19.5), QPointF(10, 21.5), QPointF(7.5, 19.5),
                                 QPointF(5, 21.5)}));
        for (qreal y : {7.5, 11.0, 14.5})
            p.drawLine(QPointF(8.5, y), QPointF(15.5, y));
    });
}

QIcon PaintedIcons::trendDown(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(9, 13), QPointF(13, 9), QPointF(21, 17)}));
        p.drawPolyline(QPolygonF({QPointF(15, 17), QPointF(21, 17), QPointF(21, 11)}));
    });
}

// The mirror image of trendDown, with each y replaced by 24 - y, so 17 becomes 7.
QIcon PaintedIcons::trendUp(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(2, 18), QPointF(9, 11), QPointF(13, 15), QPointF(21, 7)}));
        p.drawPolyline(QPolygonF({QPointF(15, 7), QPointF(21, 7), QPointF(21, 13)}));
    });
}

QIcon PaintedIcons::percent(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        p.drawEllipse(QPointF(7, 7), 2.5, 2.5);
        p.drawEllipse(QPointF(17, 17), 2.5, 2.5);
    });
}

QIcon PaintedIcons::history(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // A negative span runs clockwise: from 200 degrees over the top and down to -110, which is
        // 250, leaving a 50-degree gap at the lower left. The hands below use the same points as
        // clock().
        p.drawArc(QRectF(3, 3, 18, 18), 200 * 16, -310 * 16);
        p.drawPolyline(QPolygonF({QPointF(2.5, 7), QPointF(4, 10.5), QPointF(7.5, 9)}));
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
    });
}

QIcon PaintedIcons::note(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolygon(
            QPolygonF({QPointF(4, 3), QPointF(20, 3), QPointF(20, 15), QPointF(14, 21), QPointF(4, 21)}));
        // These two lines complete the corner that the outline cuts off between (20, 15) and (14,
        // 21), and so form the fold.
        p.drawPolyline(QPolygonF({QPointF(20, 15), QPointF(14, 15), QPointF(14, 21)}));
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 11.5), QPointF(13, 11.5));
    });
}

QIcon PaintedIcons::people(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
        // Only the upper half of the ellipse is drawn. Its rectangle reaches to 26, beyond the
        // grid, but the shoulders end at its middle, y = 20.
        p.drawArc(QRectF(2, 14, 14, 12), 0, 180 * 16);
        p.drawEllipse(QPointF(17, 9), 2.8, 2.8);
        p.drawArc(QRectF(14, 14.5, 9, 9), 0, 180 * 16);
    });
}

QIcon PaintedIcons::calendar(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
    });
}

QIcon PaintedIcons::route(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(6, 18), 2.5, 2.5);
        p.drawEllipse(QPointF(18, 6), 2.5, 2.5);
        QPainterPath path;
        // The curve leaves the right edge of the lower circle (6 + 2.5) and reaches the left edge
        // of the upper one (18 - 2.5). The control points at x = 20 and x = 4 pull past each
        // other, which bends it into an S.
        path.moveTo(8.5, 18);
        path.cubicTo(20, 18, 4, 6, 15.5, 6);
        p.drawPath(path);
    });
}

QIcon PaintedIcons::category(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(17, 10), QPointF(7, 10)}));
        p.drawEllipse(QPointF(17, 17), 3.5, 3.5);
        p.drawRect(QRectF(3.5, 13.5, 7, 7));
    });
}

QIcon PaintedIcons::table(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawLine(QPointF(3, 14.5), QPointF(21, 14.5));
        p.drawLine(QPointF(9.5, 4), QPointF(9.5, 20));
    });
}

QIcon PaintedIcons::minus(const QColor &color) {
    return draw(color, [](QPainter &p) { p.drawLine(QPointF(5, 12), QPointF(19, 12)); });
}

QIcon PaintedIcons::plus(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
    });
}

QIcon PaintedIcons::share(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(18, 5), 2.5, 2.5);
        p.drawEllipse(QPointF(6, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(18, 19), 2.5, 2.5);
        // The line ends are 2.2 across and 1.2 up or down from the circle centres, about 2.5 away,
        // so they stop on the rings instead of crossing them.
        p.drawLine(QPointF(8.2, 10.8), QPointF(15.8, 6.2));
        p.drawLine(QPointF(8.2, 13.2), QPointF(15.8, 17.8));
    });
}

QIcon PaintedIcons::print(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
    });
}

QIcon PaintedIcons::open(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // The frame is open between (11, 4) and (20, 13), which leaves the upper right corner free
        // for the arrow.
        p.drawPolyline(
            QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
        p.drawLine(QPointF(11, 13), QPointF(20, 4));
        p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
    });
}

QIcon PaintedIcons::checkCircle(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
    });
}

QIcon PaintedIcons::cancelCircle(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
    });
}

QIcon PaintedIcons::cancelFilled(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath circulo;
        // fillPath uses no pen, so the radius is 10 to match the outer edge of a circle stroked at
        // radius 9.
        circulo.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath cruz;
        // The bars are laid round the origin so that the rotation turns them about their own
        // centre.
        cruz.addRect(QRectF(-1.1, -5, 2.2, 10));
        cruz.addRect(QRectF(-5, -1.1, 10, 2.2));
        // simplified() merges the bars into one outline; under the path's default odd-even rule
        // their overlap would otherwise count as outside the cross and stay filled. QTransform
        // applies the last call first, so the cross is rotated by 45 degrees and then moved to
        // (12, 12).
        cruz = QTransform().translate(12, 12).rotate(45).map(cruz.simplified());
        // Subtracting leaves a real hole, so whatever is behind the icon shows through the cross.
        p.fillPath(circulo.subtracted(cruz), p.pen().color());
    });
}

QIcon PaintedIcons::cloudUpload(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPath(cloudOutline());
        // The outline is already painted at full width, so only the arrow is thinner.
        p.setPen(QPen(p.pen().color(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 15.5), QPointF(12, 9.5));
        p.drawPolyline(QPolygonF({QPointF(9.5, 12), QPointF(12, 9.5), QPointF(14.5, 12)}));
    });
}

QIcon PaintedIcons::cloudDone(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPath(cloudOutline());
        p.setPen(QPen(p.pen().color(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(9, 12.5), QPointF(11.2, 14.7), QPointF(15.2, 10.5)}));
    });
}

QIcon PaintedIcons::copy(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(8.5, 7.5, 11, 13), 1.5, 1.5);
        // The rear sheet is only its left and top edges, because an unfilled front sheet would not
        // cover the rest.
        p.drawPolyline(QPolygonF({QPointF(5, 16.5), QPointF(5, 4), QPointF(15, 4)}));
    });
}

QIcon PaintedIcons::moreVert(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // The pen stays on, so each dot has a visible radius of 1.2 + 1 = 2.2; with fill() it
        // would be 1.2.
        p.setBrush(p.pen().color());
        for (const qreal y : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(12, y), 1.2, 1.2);
    });
}
