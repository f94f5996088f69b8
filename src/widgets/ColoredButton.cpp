/*
 * Draws a push button from a single style sheet built out of its colour, style and optional bar
 * shape. The constructor and both setters store their values and then call restyle(). That call
 * rebuilds the whole sheet and the icon, so the setters can be called in either order.
 */
#include "widgets/ColoredButton.h"

#include "shared/theme/ThemeMetrics.h"

namespace {
QString css(const QColor &c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
} // namespace

ColoredButton::ColoredButton(const QString &text, const QColor &color, Style style, QWidget *parent)
    : QPushButton(text, parent)
    , color_(color)
    , style_(style) {
    setCursor(Qt::PointingHandCursor);
    restyle();
}

void ColoredButton::setIconPainter(QIcon (*icon)(const QColor &)) {
    iconPainter_ = icon;
    restyle();
}

void ColoredButton::setBarShape(int height, int radius) {
    height_ = height;
    radius_ = radius;
    setMinimumHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
}

void ColoredButton::restyle() {
    using namespace ThemeMetrics;
    const bool filled = style_ == Style::filled;
    const QColor text = filled ? QColor(Qt::white) : color_;
    // Filled shifts the brightness by a factor of 1.12 each way. Outlined lays its own colour at
    // alpha 0.08, which css() writes as 20 of 255, and keeps that tint when pressed.
    QColor hover = filled ? color_.lighter(112) : color_;
    if (!filled)
        hover.setAlphaF(0.08f);
    const QColor pressed = filled ? color_.darker(112) : hover;
    // A negative radius means none was set, so 0 still gives square corners.
    const int radius = radius_ >= 0 ? radius_ : kButtonRadius;
    QString sheet =
        QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: %4px; %5 }"
                       "QPushButton:hover { background: %6; }"
                       "QPushButton:pressed { background: %7; }")
            .arg(filled ? css(color_) : QStringLiteral("transparent"), css(text),
                 filled ? QStringLiteral("none") : QStringLiteral("1px solid ") + css(color_))
            .arg(radius)
            .arg(height_ > 0 ? QStringLiteral("text-align: left; padding: 0px %1px; min-height: %2px;")
                                   .arg(kSpaceL)
                                   .arg(height_)
                             : QString())
            .arg(css(hover), css(pressed));
    setStyleSheet(sheet);
    // The painter gets the text colour, so the icon matches the label: white when filled.
    if (iconPainter_) {
        setIcon(iconPainter_(text));
        setIconSize(QSize(20, 20));
    }
}
