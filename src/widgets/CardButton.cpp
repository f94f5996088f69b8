/*
 * Gives card-shaped buttons their face and leaves clicks, keys and the pressed state to
 * QAbstractButton. paintEvent() works out the colours from the button's state each time, so the
 * event handlers only ask for a repaint.
 */
#include "widgets/CardButton.h"

#include "shared/theme/AppTheme.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

CardButton::CardButton(const QString &accessibleName, int radius, QWidget *parent)
    : QAbstractButton(parent)
    , radius_(radius) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
}

QSize CardButton::sizeHint() const {
    // Needs a layout: layout() is null until the subclass installs one, so that must happen before
    // the size is asked for.
    return layout()->sizeHint();
}

void CardButton::paintEvent(QPaintEvent *) {
    const AppTheme::Colors &c = AppTheme::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = c.card;
    // Pressed is tested first, because a pressed card is usually under the mouse as well.
    if (isDown())
        fill = c.surfaceContainerHighest;
    else if (underMouse() || hasFocus())
        fill = c.surfaceContainerHigh;
    p.setPen(QPen(hasFocus() ? c.focusBorder : c.cardBorder, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the one-pixel border inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

void CardButton::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QAbstractButton::changeEvent(event);
}

void CardButton::enterEvent(QEnterEvent *event) {
    update();
    QAbstractButton::enterEvent(event);
}

void CardButton::leaveEvent(QEvent *event) {
    update();
    QAbstractButton::leaveEvent(event);
}
