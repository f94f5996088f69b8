#include "widgets/PaintedIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <functional>

namespace {

// Drawn on a 24 x 24 grid, at twice the size for sharp rendering on high-density screens.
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
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon PaintedIcons::palette(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        QPainterPath outline;
        outline.moveTo(12, 3);
        outline.cubicTo(6.5, 3, 3, 7, 3, 12);
        outline.cubicTo(3, 17, 7, 21, 12, 21);
        outline.cubicTo(13.5, 21, 14, 20, 13.5, 18.8);
        outline.cubicTo(13, 17.5, 13.8, 16, 15.3, 16);
        outline.lineTo(17, 16);
        outline.cubicTo(19.5, 16, 21, 14.3, 21, 12);
        outline.cubicTo(21, 7, 17, 3, 12, 3);
        p.drawPath(outline);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const QPointF &dot : {QPointF(7.5, 11.5), QPointF(10, 7.5), QPointF(14.5, 7.5), QPointF(17, 11)})
            p.drawEllipse(dot, 1.5, 1.5);
    });
}

QIcon PaintedIcons::sun(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int i = 0; i < 8; ++i) {
            const qreal angle = qDegreesToRadians(45.0 * i);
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

QIcon PaintedIcons::location(const QColor &color) {
    return draw(color, [](QPainter &p) {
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
        p.setBrush(color);
        p.drawPath(arrow);
    });
}

QIcon PaintedIcons::map(const QColor &color) {
    return draw(color, [](QPainter &p) {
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
        p.drawLine(QPointF(5.7, 5.7), QPointF(18.3, 18.3));
    });
}

QIcon PaintedIcons::info(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 7.8), 1.3, 1.3);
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

QIcon PaintedIcons::chevronRight(const QColor &color) {
    return draw(color, [](QPainter &p) {
        const QPointF line[] = {{9, 6}, {15, 12}, {9, 18}};
        p.drawPolyline(line, 3);
    });
}
