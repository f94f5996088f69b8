/*
 * Draws icons on the 24-unit grid of paintedicons::draw, whose callbacks begin with a round 2-unit
 * pen and no brush. The cloud variants build on one shared outline and the sync icons on one pair
 * of arrows, so a change to either shape reaches all of them, including icons in other families.
 * Callbacks that change the pen or brush do so after the parts that need the earlier setting, and
 * the change ends with that icon because every draw call makes a new painter.
 */
#include "widgets/PaintedIcons.h"

#include "widgets/PaintedIconsDrawing.h"

#include <QPolygonF>

// Login, the endpoint settings, the home screen and its synchronisation.

using paintedicons::cloudOutline;
using paintedicons::draw;
using paintedicons::fill;
using paintedicons::syncArrows;

QIcon PaintedIcons::cloud(const QColor &color) {
    return draw(color, [](QPainter &p) { p.drawPath(cloudOutline()); });
}

QIcon PaintedIcons::cloudOff(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPath(cloudOutline());
        // The slash is painted straight over the outline, with no gap cut beside it.
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

QIcon PaintedIcons::search(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        // The lens edge on this diagonal is at about 14.7, so the handle starts at its rim.
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
    });
}

QIcon PaintedIcons::clear(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
    });
}

QIcon PaintedIcons::business(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawRect(QRectF(4, 4, 9, 16));
        p.drawRect(QRectF(13, 9, 7, 11));
        // The walls need the pen, so they come first; the windows are then solid 1.6-unit squares
        // without an outline.
        fill(p, color);
        for (const qreal y : {7.0, 11.0, 15.0}) {
            p.drawRect(QRectF(6.2, y, 1.6, 1.6));
            p.drawRect(QRectF(9.2, y, 1.6, 1.6));
        }
        p.drawRect(QRectF(15.7, 12, 1.6, 1.6));
        p.drawRect(QRectF(15.7, 16, 1.6, 1.6));
    });
}

QIcon PaintedIcons::person(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
        // The path is left open at the bottom, so the shoulders end at 20.5 without a line between
        // them.
        QPainterPath body;
        body.moveTo(4.5, 20.5);
        body.cubicTo(4.5, 15.5, 8, 13.8, 12, 13.8);
        body.cubicTo(16, 13.8, 19.5, 15.5, 19.5, 20.5);
        p.drawPath(body);
    });
}

QIcon PaintedIcons::mail(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 13), QPointF(20.5, 7)}));
    });
}

QIcon PaintedIcons::download(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
        p.drawLine(QPointF(4.5, 20), QPointF(19.5, 20));
    });
}

QIcon PaintedIcons::login(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(13, 4), QPointF(19, 4), QPointF(19, 20), QPointF(13, 20)}));
        // The shaft ends at 14.5, the tip of the head, and so stops short of the frame's closed
        // side at 19.
        p.drawLine(QPointF(4, 12), QPointF(14.5, 12));
        p.drawPolyline(QPolygonF({QPointF(10.5, 8), QPointF(14.5, 12), QPointF(10.5, 16)}));
    });
}

QIcon PaintedIcons::cloudFilled(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        // The pen stays on, so the filled cloud has the same outer size as the outlined one.
        p.setBrush(color);
        p.drawPath(cloudOutline());
    });
}

QIcon PaintedIcons::cloudSync(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPath(cloudOutline());
        // At radius 3 the arrow heads are only 1.35 units deep, and the 2-unit pen would clog
        // them. The colour is taken from the current pen, and the cloud is already drawn at full
        // width.
        p.setPen(QPen(p.pen().color(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        syncArrows(p, QPointF(12, 12.8), 3);
    });
}

QIcon PaintedIcons::sync(const QColor &color) {
    return draw(color, [](QPainter &p) { syncArrows(p, QPointF(12, 12), 7.5); });
}

QIcon PaintedIcons::inventory(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 4, 18, 5), 1, 1);
        // The body is open at the top because the lid's lower edge, at 4 + 5 = 9, closes it.
        p.drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(4.5, 20), QPointF(19.5, 20), QPointF(19.5, 9)}));
        p.drawLine(QPointF(10, 13), QPointF(14, 13));
    });
}

QIcon PaintedIcons::store(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // The awning's lower edge at 9.5 also closes the top of the walls, so the two must move
        // together.
        p.drawPolygon(QPolygonF({QPointF(4.5, 4), QPointF(19.5, 4), QPointF(21, 9.5), QPointF(3, 9.5)}));
        p.drawPolyline(QPolygonF({QPointF(5, 9.5), QPointF(5, 20), QPointF(19, 20), QPointF(19, 9.5)}));
        p.drawRect(QRectF(10, 14, 4, 6));
    });
}

QIcon PaintedIcons::personOff(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
        // Head and shoulders repeat the coordinates in person(); change both to keep the pair
        // alike.
        QPainterPath body;
        body.moveTo(4.5, 20.5);
        body.cubicTo(4.5, 15.5, 8, 13.8, 12, 13.8);
        body.cubicTo(16, 13.8, 19.5, 15.5, 19.5, 20.5);
        p.drawPath(body);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

QIcon PaintedIcons::logout(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(5, 4), QPointF(5, 20), QPointF(11, 20)}));
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({QPointF(16, 8), QPointF(20, 12), QPointF(16, 16)}));
    });
}

QIcon PaintedIcons::timer(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        p.drawLine(QPointF(9.5, 2.5), QPointF(14.5, 2.5));
        // The stem ends at 6, the top of the dial (13.5 - 7.5). The side button starts about 9.1
        // from the dial's centre, near enough for its round cap to touch the ring.
        p.drawLine(QPointF(12, 2.5), QPointF(12, 6));
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9.5));
        p.drawLine(QPointF(18.2, 6.8), QPointF(19.6, 5.4));
    });
}

QIcon PaintedIcons::arrowUp(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 20), QPointF(12, 4.5));
        p.drawPolyline(QPolygonF({QPointF(6, 10.5), QPointF(12, 4.5), QPointF(18, 10.5)}));
    });
}

// The mirror image of arrowUp, each y replaced by 24 - y: the tip at 4.5 becomes 19.5.
QIcon PaintedIcons::arrowDown(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 4), QPointF(12, 19.5));
        p.drawPolyline(QPolygonF({QPointF(6, 13.5), QPointF(12, 19.5), QPointF(18, 13.5)}));
    });
}
