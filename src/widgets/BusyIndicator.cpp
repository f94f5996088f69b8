#include "widgets/BusyIndicator.h"

#include <QPainter>
#include <QTimer>

BusyIndicator::BusyIndicator(int diameter, QWidget *parent)
    : QWidget(parent)
    , diameter_(diameter)
    , timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("busyIndicator"));
    setFixedSize(diameter, diameter);
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void BusyIndicator::setColor(const QColor &color) {
    color_ = color;
    update();
}

QSize BusyIndicator::sizeHint() const {
    return {diameter_, diameter_};
}

void BusyIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(2.0, diameter_ / 9.0);
    painter.setPen(QPen(color_.isValid() ? color_ : palette().color(QPalette::Highlight), pen, Qt::SolidLine,
                        Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event) {
    timer_->start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event) {
    timer_->stop();
    QWidget::hideEvent(event);
}
