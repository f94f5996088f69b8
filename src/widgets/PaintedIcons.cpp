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

// ---- Login, endpoint settings and their dialogs

namespace {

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

void drawEye(QPainter &p) {
    QPainterPath lids;
    lids.moveTo(2, 12);
    lids.cubicTo(5, 6.5, 19, 6.5, 22, 12);
    lids.cubicTo(19, 17.5, 5, 17.5, 2, 12);
    p.drawPath(lids);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

} // namespace

QIcon PaintedIcons::cloud(const QColor &color) {
    return draw(color, [](QPainter &p) { p.drawPath(cloudOutline()); });
}

QIcon PaintedIcons::cloudOff(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPath(cloudOutline());
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

QIcon PaintedIcons::refresh(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 290 * 16);
        p.drawLine(QPointF(16, 3.5), QPointF(16.3, 6.6));
        p.drawLine(QPointF(16.3, 6.6), QPointF(13.2, 7.2));
    });
}

QIcon PaintedIcons::search(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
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
        p.setPen(Qt::NoPen);
        p.setBrush(color);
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

QIcon PaintedIcons::lock(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        shackle.cubicTo(8, 5, 9.8, 3.5, 12, 3.5);
        shackle.cubicTo(14.2, 3.5, 16, 5, 16, 7.5);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
    });
}

QIcon PaintedIcons::eye(const QColor &color) {
    return draw(color, [](QPainter &p) { drawEye(p); });
}

QIcon PaintedIcons::eyeOff(const QColor &color) {
    return draw(color, [](QPainter &p) {
        drawEye(p);
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
    });
}

QIcon PaintedIcons::settings(const QColor &color) {
    return draw(color, [](QPainter &p) {
        QPainterPath gear;
        constexpr int kTeeth = 8;
        for (int i = 0; i < kTeeth * 2; ++i) {
            const qreal angle = qDegreesToRadians(360.0 / (kTeeth * 2) * i - 11.25);
            const qreal radius = i % 2 == 0 ? 9.5 : 7.2;
            const QPointF from(12 + radius * qCos(angle), 12 + radius * qSin(angle));
            const qreal next = qDegreesToRadians(360.0 / (kTeeth * 2) * (i + 1) - 11.25);
            const QPointF to(12 + radius * qCos(next), 12 + radius * qSin(next));
            if (i == 0)
                gear.moveTo(from);
            else
                gear.lineTo(from);
            gear.lineTo(to);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.drawEllipse(QPointF(12, 12), 3, 3);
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
        p.drawLine(QPointF(4, 12), QPointF(14.5, 12));
        p.drawPolyline(QPolygonF({QPointF(10.5, 8), QPointF(14.5, 12), QPointF(10.5, 16)}));
    });
}
