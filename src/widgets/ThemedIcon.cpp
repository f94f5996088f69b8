/*
 * Paints icons from a painter function and a colour, and paints them again when Qt reports a
 * palette or style change. Both widgets follow one path: the constructor stores painter and
 * colour, and refresh() resolves the colour and sets the result, as changeEvent() does again
 * later.
 */
#include "widgets/ThemedIcon.h"

#include "shared/theme/ThemeMetrics.h"

#include <QEvent>

namespace {
bool themeChanged(const QEvent *event) {
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange;
}
} // namespace

IconLabel::IconLabel(IconPainter painter, ThemeColor color, int size, QWidget *parent)
    : QLabel(parent)
    , painter_(painter)
    , themeColor_(color)
    , size_(size) {
    setFixedSize(size, size);
    refresh();
}

IconLabel::IconLabel(IconPainter painter, const QColor &fixedColor, int size, QWidget *parent)
    : QLabel(parent)
    , painter_(painter)
    , fixedColor_(fixedColor)
    , size_(size) {
    setFixedSize(size, size);
    refresh();
}

void IconLabel::changeEvent(QEvent *event) {
    // A label with a fixed colour has a null themeColor_ and needs no repainting here.
    if (themeChanged(event) && themeColor_)
        refresh();
    QLabel::changeEvent(event);
}

void IconLabel::refresh() {
    // The fixed colour is tested first because themeColor_ is null in that case and must not be
    // dereferenced.
    const QColor color = fixedColor_ ? *fixedColor_ : AppTheme::current().colors.*themeColor_;
    setPixmap(painter_(color).pixmap(size_, size_));
}

IconButton::IconButton(IconPainter painter, ThemeColor color, QWidget *parent)
    : QToolButton(parent)
    , painter_(painter)
    , themeColor_(color) {
    setIconSize(QSize(ThemeMetrics::kIconSize, ThemeMetrics::kIconSize));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    refresh();
}

void IconButton::setPainter(IconPainter painter) {
    painter_ = painter;
    refresh();
}

void IconButton::changeEvent(QEvent *event) {
    if (themeChanged(event))
        refresh();
    QToolButton::changeEvent(event);
}

void IconButton::refresh() {
    setIcon(painter_(AppTheme::current().colors.*themeColor_));
}
