/*
 * Paints the logo from the current theme on every paint event, so no image or colour is kept
 * between paints. All but a small top margin is a fraction of the widget's size. Later shapes
 * cover earlier ones: emblem, ring, arrow, then the word below.
 */
#include "widgets/BrandLogo.h"

#include "shared/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

BrandLogo::BrandLogo(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("brandLogo"));
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Corvenne"));
}

void BrandLogo::paintEvent(QPaintEvent *) {
    const AppTheme::Theme &theme = AppTheme::current();
    const QColor primary = theme.colors.primary;
    const QColor secondary = theme.colors.secondary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Emblem: a rounded square in the primary colour with a "C" swept by a rising arrow.
    const qreal size = height() * 0.62;
    // At the default 220 x 145 the emblem is 89.9 pixels wide, begins 65.05 from the left and ends
    // at 91.9 from the top.
    const QRectF emblem((width() - size) / 2, 2, size, size);
    QLinearGradient fill(emblem.topLeft(), emblem.bottomRight());
    fill.setColorAt(0, primary.lighter(115));
    fill.setColorAt(1, primary.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(emblem, size * 0.24, size * 0.24);

    const QRectF ring = emblem.adjusted(size * 0.22, size * 0.22, -size * 0.22, -size * 0.22);
    p.setPen(QPen(Qt::white, size * 0.11, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 45 and sweeping 270 leaves the quarter from -45 to 45 degrees open, which makes the "C".
    p.drawArc(ring, 45 * 16, 270 * 16);

    QPainterPath arrow;
    const QPointF start(ring.left() + ring.width() * 0.30, ring.bottom() - ring.height() * 0.25);
    const QPointF tip(emblem.right() - size * 0.12, emblem.top() + size * 0.16);
    arrow.moveTo(start);
    arrow.lineTo(ring.center() + QPointF(ring.width() * 0.05, ring.height() * 0.08));
    arrow.lineTo(tip);
    p.setPen(QPen(secondary, size * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
    const qreal head = size * 0.16;
    p.setPen(Qt::NoPen);
    p.setBrush(secondary);
    // The head is a triangle around the tip: one corner lies a little beyond it to the upper
    // right, the others one head length to the left and below.
    p.drawPolygon(QPolygonF(
        {tip + QPointF(head * 0.35, -head * 0.35), tip + QPointF(-head, 0), tip + QPointF(0, head)}));

    // Word mark.
    QFont font = this->font();
    font.setPixelSize(int(height() * 0.2));
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::PercentageSpacing, 108);
    p.setFont(font);
    p.setPen(theme.dark ? theme.colors.onSurface : primary.darker(120));
    // The word starts below the emblem, at 97.7 pixels for a height of 145, in a font 29 pixels
    // high.
    const QRectF text(0, emblem.bottom() + height() * 0.04, width(), height() - emblem.bottom());
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("CORVENNE"));
}
