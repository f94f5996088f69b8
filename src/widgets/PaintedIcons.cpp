#include "widgets/PaintedIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>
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

// Backup screen.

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

QIcon PaintedIcons::settings(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        QPainterPath gear;
        for (int i = 0; i < 8; ++i) {
            const qreal a0 = qDegreesToRadians(45.0 * i - 12);
            const qreal a1 = qDegreesToRadians(45.0 * i + 12);
            const qreal b0 = qDegreesToRadians(45.0 * i + 22.5 - 10);
            const QPointF outer0(12 + 9 * qCos(a0), 12 + 9 * qSin(a0));
            const QPointF outer1(12 + 9 * qCos(a1), 12 + 9 * qSin(a1));
            const QPointF inner(12 + 6.8 * qCos(b0), 12 + 6.8 * qSin(b0));
            if (i == 0)
                gear.moveTo(outer0);
            else
                gear.lineTo(outer0);
            gear.lineTo(outer1);
            gear.lineTo(inner);
            gear.lineTo(12 + 6.8 * qCos(b0 + qDegreesToRadians(20.0)),
                        12 + 6.8 * qSin(b0 + qDegreesToRadians(20.0)));
        }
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
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
    });
}

QIcon PaintedIcons::warning(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 20.5), QPointF(2, 20.5)}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 17.2), 1.2, 1.2);
    });
}

QIcon PaintedIcons::wrench(const QColor &color) {
    return draw(color, [](QPainter &p) {
        // An open-ended jaw at the top right, its opening facing away from the handle.
        p.drawArc(QRectF(12, 3, 9, 9), 90 * 16, 270 * 16);
        p.setPen(QPen(p.pen().color(), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13.3, 10.7), QPointF(4.5, 19.5));
    });
}

QIcon PaintedIcons::lock(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 7.5);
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
        outline.quadTo(12, 2, 22, 12);
        outline.quadTo(12, 22, 2, 12);
        p.drawPath(outline);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    });
}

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
        p.drawArc(QRectF(5, 9.5, 14, 5), 180 * 16, 180 * 16);
        p.drawArc(QRectF(5, 16, 14, 5), 180 * 16, 180 * 16);
    });
}

QIcon PaintedIcons::image(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawPolyline(QPolygonF(
            {QPointF(3, 17), QPointF(9, 11), QPointF(14, 16), QPointF(16.5, 13.5), QPointF(21, 18)}));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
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

// Home screen and its synchronisation.

QIcon PaintedIcons::cloudFilled(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.setBrush(color);
        p.drawPath(cloudOutline());
    });
}

namespace {

// Two arrows chasing each other round a circle.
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

} // namespace

QIcon PaintedIcons::cloudSync(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPath(cloudOutline());
        p.setPen(QPen(p.pen().color(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        syncArrows(p, QPointF(12, 12.8), 3);
    });
}

QIcon PaintedIcons::sync(const QColor &color) {
    return draw(color, [](QPainter &p) { syncArrows(p, QPointF(12, 12), 7.5); });
}

QIcon PaintedIcons::syncProblem(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        syncArrows(p, QPointF(12, 12), 7.5);
        p.drawLine(QPointF(12, 8.5), QPointF(12, 12.5));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 15.5), 1.2, 1.2);
    });
}

QIcon PaintedIcons::inventory(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 4, 18, 5), 1, 1);
        p.drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(4.5, 20), QPointF(19.5, 20), QPointF(19.5, 9)}));
        p.drawLine(QPointF(10, 13), QPointF(14, 13));
    });
}

QIcon PaintedIcons::store(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(4.5, 4), QPointF(19.5, 4), QPointF(21, 9.5), QPointF(3, 9.5)}));
        p.drawPolyline(QPolygonF({QPointF(5, 9.5), QPointF(5, 20), QPointF(19, 20), QPointF(19, 9.5)}));
        p.drawRect(QRectF(10, 14, 4, 6));
    });
}

QIcon PaintedIcons::personOff(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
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

QIcon PaintedIcons::arrowDown(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 4), QPointF(12, 19.5));
        p.drawPolyline(QPolygonF({QPointF(6, 13.5), QPointF(12, 19.5), QPointF(18, 13.5)}));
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

QIcon PaintedIcons::cart(const QColor &color) {
    return draw(color, [&color](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(2, 4), QPointF(5, 4), QPointF(7.5, 15), QPointF(18, 15),
                                  QPointF(20, 7), QPointF(6, 7)}));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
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
        p.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
    });
}

QIcon PaintedIcons::trash(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6)}));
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
        path.closeSubpath();
        p.drawPath(path);
    });
}

QIcon PaintedIcons::receipt(const QColor &color) {
    return draw(color, [](QPainter &p) {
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
        p.drawArc(QRectF(3, 3, 18, 18), 200 * 16, -310 * 16);
        p.drawPolyline(QPolygonF({QPointF(2.5, 7), QPointF(4, 10.5), QPointF(7.5, 9)}));
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
    });
}

QIcon PaintedIcons::note(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPolygon(
            QPolygonF({QPointF(4, 3), QPointF(20, 3), QPointF(20, 15), QPointF(14, 21), QPointF(4, 21)}));
        p.drawPolyline(QPolygonF({QPointF(20, 15), QPointF(14, 15), QPointF(14, 21)}));
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 11.5), QPointF(13, 11.5));
    });
}

QIcon PaintedIcons::people(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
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
        p.drawPolyline(
            QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
        p.drawLine(QPointF(11, 13), QPointF(20, 4));
        p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
    });
}

namespace {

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
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 16.5), 1.3, 1.3);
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
        p.drawPolyline(
            QPolygonF({QPointF(5.5, 9.5), QPointF(5.5, 20), QPointF(18.5, 20), QPointF(18.5, 9.5)}));
        p.drawRect(QRectF(10, 14, 4, 6));
    });
}

QIcon PaintedIcons::city(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawRect(QRectF(4, 8, 7, 12));
        p.drawRect(QRectF(11, 3.5, 9, 16.5));
        for (const qreal y : {7.5, 11.0, 14.5})
            p.drawLine(QPointF(14, y), QPointF(17, y));
        p.drawLine(QPointF(6.5, 12), QPointF(8.5, 12));
        p.drawLine(QPointF(6.5, 15.5), QPointF(8.5, 15.5));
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
        circulo.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath cruz;
        cruz.addRect(QRectF(-1.1, -5, 2.2, 10));
        cruz.addRect(QRectF(-5, -1.1, 10, 2.2));
        cruz = QTransform().translate(12, 12).rotate(45).map(cruz.simplified());
        p.fillPath(circulo.subtracted(cruz), p.pen().color());
    });
}

QIcon PaintedIcons::cloudUpload(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.drawPath(cloudOutline());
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
        p.drawPolyline(QPolygonF({QPointF(5, 16.5), QPointF(5, 4), QPointF(15, 4)}));
    });
}

QIcon PaintedIcons::moreVert(const QColor &color) {
    return draw(color, [](QPainter &p) {
        p.setBrush(p.pen().color());
        for (const qreal y : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(12, y), 1.2, 1.2);
    });
}
