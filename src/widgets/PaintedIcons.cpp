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
