/*
 * Animates an arrow that glides up and down around the widget's centre. A looping animation
 * supplies a value from 0 to 1 and back, each change requests a repaint, and paintEvent turns the
 * current value into an offset through offsetAt. The direction picks the icon and the sign of the
 * travel.
 */
#include "widgets/SyncDirectionArrow.h"

#include "shared/theme/AppTheme.h"
#include "widgets/PaintedIcons.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// The usual ease-in-out: a cubic Bézier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself; the last point must be (1, 1) to complete it.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

SyncDirectionArrow::SyncDirectionArrow(SyncProgressDirection direction, int size, QWidget *parent)
    : QWidget(parent)
    , direction_(direction)
    , size_(size)
    , animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("syncDirectionArrow"));
    setFixedSize(size, size);
    // 0 → 1 → 0 in one loop: forward and back, endlessly; the painter applies the easing.
    animation_->setStartValue(0.0);
    animation_->setKeyValueAt(0.5, 1.0);
    animation_->setEndValue(0.0);
    // One loop holds both ways, so it lasts 2 * 650 = 1300 ms.
    animation_->setDuration(2 * kPeriodMs);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    animation_->start();
}

void SyncDirectionArrow::setDirection(SyncProgressDirection direction) {
    if (direction_ == direction)
        return;
    direction_ = direction;
    update();
}

qreal SyncDirectionArrow::offsetAt(qreal v, SyncProgressDirection direction, int size) {
    static const QEasingCurve curve = easeInOut();
    const qreal t = curve.valueForProgress(qBound(0.0, v, 1.0));
    const qreal amplitude = 0.2 * size;
    // With size 52 the amplitude is 10.4: an upload goes from 10.4 below the centre at v = 0 to
    // 10.4 above it at v = 1, and the other direction mirrors that.
    return direction == SyncProgressDirection::upload ? amplitude * (1 - 2 * t) : amplitude * (2 * t - 1);
}

bool SyncDirectionArrow::animating() const {
    return animation_->state() == QAbstractAnimation::Running;
}

QSize SyncDirectionArrow::sizeHint() const {
    return {size_, size_};
}

void SyncDirectionArrow::paintEvent(QPaintEvent *) {
    // At size 52 the icon is about 30 pixels, which leaves 10.9 on either side, just enough for
    // the travel of 10.4.
    const qreal icon = 0.58 * size_;
    const qreal offset = offsetAt(animation_->currentValue().toReal(), direction_, size_);
    const QColor color = AppTheme::current().colors.primary;
    const QIcon arrow = direction_ == SyncProgressDirection::upload ? PaintedIcons::arrowUp(color)
                                                                    : PaintedIcons::arrowDown(color);
    QPainter p(this);
    const int side = qRound(icon);
    arrow.paint(&p, QRect((size_ - side) / 2, qRound((size_ - icon) / 2 + offset), side, side));
}
