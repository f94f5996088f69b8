/*
 * Paints a colour swatch whose ring depends on whether it is selected; setSelected() repaints only
 * on a real change, and picking one dot among several is left to the owner.
 */
#include "widgets/ColorDot.h"

#include <QPainter>

ColorDot::ColorDot(Argb color, QWidget *parent)
    : QAbstractButton(parent)
    , color_(color) {
    setFixedSize(kDiameter, kDiameter);
    setCursor(Qt::PointingHandCursor);
    // HexRgb leaves the alpha out: 0xFF1E88E5 reads "#1E88E5".
    const QString hex = QColor::fromRgba(color).name(QColor::HexRgb).toUpper();
    setToolTip(hex);
    setAccessibleName(hex);
}

void ColorDot::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void ColorDot::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring lies inside the circle, so the dot keeps its diameter whichever ring it has.
    const qreal ring = ringWidth();
    // Half of the line falls outside the outline: a ring of 3 around a 29-pixel circle reaches
    // exactly 32.
    const QRectF circle = QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    painter.setPen(QPen(ringColor(), ring));
    painter.setBrush(QColor::fromRgba(color_));
    painter.drawEllipse(circle);
}
