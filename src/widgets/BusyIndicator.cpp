/*
 * Draws a faint full ring with a bright arc that a timer moves round. Each tick advances angle_
 * and asks for a repaint, and paintEvent() turns the angle into the arc's position. The show and
 * hide events start and stop the timer, so a hidden indicator costs no wake-ups.
 */
#include "widgets/BusyIndicator.h"

#include "shared/theme/AppTheme.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFrameMs = 16;
constexpr int kDegreesPerFrame = 6;
} // namespace

BusyIndicator::BusyIndicator(QWidget *parent, int diameter)
    : QWidget(parent)
    , timer_(new QTimer(this))
    , diameter_(diameter) {
    setObjectName(QStringLiteral("busyIndicator"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_->setInterval(kFrameMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        // 360 / 6 gives 60 ticks a turn, about 0.96 seconds at 16 ms each. The remainder keeps the
        // angle within 0..354.
        angle_ = (angle_ + kDegreesPerFrame) % 360;
        update();
    });
}

QWidget *BusyIndicator::page(QWidget *parent) {
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new BusyIndicator(page), 0, Qt::AlignCenter);
    return page;
}

QSize BusyIndicator::sizeHint() const {
    return {diameter_, diameter_};
}

void BusyIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A diameter of 36 gives a line of 3.6; at 20 the minimum of 3 applies.
    const qreal pen = qMax(3.0, diameter_ / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    const QColor accent = AppTheme::current().colors.accent;
    QColor track = accent;
    track.setAlphaF(0.18f);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(accent, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt's positive angles run anticlockwise, so the minus sign makes the arc turn clockwise.
    painter.drawArc(ring, -angle_ * 16, 100 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event) {
    timer_->start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event) {
    timer_->stop();
    QWidget::hideEvent(event);
}
