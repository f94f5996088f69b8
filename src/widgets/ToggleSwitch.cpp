/*
 * Draws an on/off switch of fixed size, while QAbstractButton keeps the checked state and handles
 * the clicks. paintEvent() only passes the widget's state to the static paint(), which works from
 * its arguments alone and so serves callers without a widget.
 */
#include "widgets/ToggleSwitch.h"

#include <QPainter>

namespace {
constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;
constexpr qreal kThumbOn = 12;
constexpr qreal kThumbOff = 8;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    return {kTrackWidth, kTrackHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paint(painter, QPointF(0, 0), palette(), isChecked(), isEnabled());
}

void ToggleSwitch::paint(QPainter &painter, const QPointF &origin, const QPalette &pal, bool checked,
                         bool enabled) {
    // The painter may belong to a caller, so its pen, brush and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for the 2 wide outline, half of which falls outside the path. The
    // track is 50 by 30, its radius 15.
    const QRectF track = QRectF(origin, QSizeF(kTrackWidth, kTrackHeight)).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor accent = pal.color(QPalette::Highlight);
    QColor outline = pal.color(QPalette::Mid);
    if (!enabled) {
        accent.setAlphaF(0.38f);
        outline.setAlphaF(0.38f);
    }

    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
    } else {
        painter.setPen(QPen(outline, 2));
        painter.setBrush(pal.color(QPalette::AlternateBase));
    }
    painter.drawRoundedRect(track, radius, radius);

    const qreal thumb = checked ? kThumbOn : kThumbOff;
    // With the origin at 0,0 the thumb's centre is at x = 36 when checked and x = 16 when not.
    const QPointF centre(checked ? track.right() - radius : track.left() + radius, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(checked ? pal.color(QPalette::HighlightedText) : outline);
    painter.drawEllipse(centre, thumb, thumb);
    painter.restore();
}
