/*
 * Paints the login backdrop in layers, later ones over earlier ones: a diagonal gradient, three
 * translucent ribbons, then a round glow. Positions are fractions of the widget's size, so the
 * picture scales with the window, and the theme is read afresh on each paint.
 */
#include "modules/auth/screens/LoginBackground.h"

#include "shared/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// A wide wave across the window, from the left edge to the right one.
QPainterPath ribbon(const QRectF &r, qreal top, qreal bottom, qreal swing) {
    // top, bottom and swing are fractions of the height; a negative swing turns the wave over.
    // With top 0.70, bottom 0.86 and swing 0.10 on a height of 1000, the band spans y 700 to 860
    // at the left edge and 660 to 820 at the right.
    QPainterPath path;
    path.moveTo(r.left(), r.top() + r.height() * top);
    path.cubicTo(r.left() + r.width() * 0.35, r.top() + r.height() * (top - swing),
                 r.left() + r.width() * 0.65, r.top() + r.height() * (top + swing), r.right(),
                 r.top() + r.height() * (top - swing * 0.4));
    path.lineTo(r.right(), r.top() + r.height() * (bottom - swing * 0.4));
    // The lower edge runs back from right to left, so its control points come in reverse order;
    // this keeps it parallel to the upper edge.
    path.cubicTo(r.left() + r.width() * 0.65, r.top() + r.height() * (bottom + swing),
                 r.left() + r.width() * 0.35, r.top() + r.height() * (bottom - swing), r.left(),
                 r.top() + r.height() * bottom);
    path.closeSubpath();
    return path;
}

} // namespace

LoginBackground::LoginBackground(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("loginBackground"));
    // Mouse events pass through to whatever lies beneath this widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginBackground::paintEvent(QPaintEvent *) {
    const AppTheme::Theme &theme = AppTheme::current();
    const AppTheme::Colors &c = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();

    QLinearGradient base(r.topLeft(), r.bottomRight());
    base.setColorAt(0, theme.dark ? c.background : c.surfaceContainerHighest);
    base.setColorAt(0.55, c.background);
    base.setColorAt(1, theme.dark ? c.surface : c.surfaceContainerHigh);
    p.fillRect(r, base);

    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c.primary, theme.dark ? 0.22 : 0.10));
    p.drawPath(ribbon(r, 0.70, 0.86, 0.10));
    p.setBrush(withAlpha(c.secondary, theme.dark ? 0.16 : 0.10));
    p.drawPath(ribbon(r, 0.80, 0.92, -0.08));
    p.setBrush(withAlpha(c.primary, theme.dark ? 0.14 : 0.06));
    p.drawPath(ribbon(r, 0.08, 0.18, -0.06));

    // On a window of 1000 by 800 the glow is centred at y 336 with a radius of 440, as the shorter
    // side sets its size.
    const QPointF centre(r.center().x(), r.height() * 0.42);
    const qreal radius = qMin(r.width(), r.height()) * 0.55;
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, withAlpha(theme.dark ? c.primary : Qt::white, theme.dark ? 0.20 : 0.75));
    // The outer stop keeps the same colour at zero alpha, so the glow fades out without a visible
    // rim at the circle's edge.
    glow.setColorAt(1, withAlpha(theme.dark ? c.primary : Qt::white, 0));
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}
