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

QIcon PaintedIcons::backup(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // A cloud with an arrow going up into it.
        QPainterPath cloud;
        cloud.moveTo(7, 18);
        cloud.cubicTo(4, 18, 2.5, 16, 2.5, 13.8);
        cloud.cubicTo(2.5, 11.5, 4.3, 9.8, 6.5, 9.8);
        cloud.cubicTo(7.3, 6.6, 9.6, 5, 12.3, 5);
        cloud.cubicTo(15.6, 5, 18, 7.4, 18.3, 10.4);
        cloud.cubicTo(20.2, 10.7, 21.5, 12.3, 21.5, 14.2);
        cloud.cubicTo(21.5, 16.3, 19.8, 18, 17.7, 18);
        p.drawPath(cloud);
        p.drawLine(QPointF(12, 20), QPointF(12, 11));
        p.drawLine(QPointF(12, 11), QPointF(9, 14));
        p.drawLine(QPointF(12, 11), QPointF(15, 14));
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

QIcon PaintedIcons::chevronRight(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(9, 6), QPointF(15, 12));
        p.drawLine(QPointF(15, 12), QPointF(9, 18));
    });
}
