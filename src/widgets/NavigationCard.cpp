#include "widgets/NavigationCard.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace ThemeMetrics;

NavigationCard::NavigationCard(IconPainter icon, const QString &title, const QString &subtitle,
                               QWidget *parent)
    : QAbstractButton(parent)
    , title_(new QLabel(title, this))
    , subtitle_(new QLabel(subtitle, this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("role", "sectionTitle");
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setProperty("role", "hint");
    subtitle_->setWordWrap(true);
    for (QLabel *label : {title_, subtitle_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *leading = new IconLabel(icon, &AppTheme::Colors::accent, kIconSize, this);
    auto *chevron =
        new IconLabel(&PaintedIcons::chevronRight, &AppTheme::Colors::textSecondary, kIconSize, this);
    for (QWidget *w : {static_cast<QWidget *>(leading), static_cast<QWidget *>(chevron)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceM, kSpaceM, kSpaceM);
    layout->setSpacing(kSpaceL);
    layout->addWidget(leading, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
}

QString NavigationCard::title() const {
    return title_->text();
}

QString NavigationCard::subtitle() const {
    return subtitle_->text();
}

QSize NavigationCard::sizeHint() const {
    return layout()->sizeHint();
}

void NavigationCard::paintEvent(QPaintEvent *) {
    const AppTheme::Colors &c = AppTheme::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = c.card;
    if (isDown())
        fill = c.surfaceContainerHighest;
    else if (underMouse() || hasFocus())
        fill = c.surfaceContainerHigh;
    p.setPen(QPen(hasFocus() ? c.focusBorder : c.cardBorder, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kInputRadius, kInputRadius);
}

void NavigationCard::enterEvent(QEnterEvent *event) {
    update();
    QAbstractButton::enterEvent(event);
}

void NavigationCard::leaveEvent(QEvent *event) {
    update();
    QAbstractButton::leaveEvent(event);
}
