/*
 * Lays out a clickable row of icon, two stacked texts and chevron on a CardButton, which also
 * receives the title. The labels serve as storage too: title and subtitle are read back from them.
 */
#include "widgets/NavigationCard.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace ThemeMetrics;

NavigationCard::NavigationCard(IconPainter icon, const QString &title, const QString &subtitle,
                               QWidget *parent)
    : CardButton(title, kInputRadius, parent)
    , title_(new QLabel(title, this))
    , subtitle_(new QLabel(subtitle, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("role", "sectionTitle");
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setProperty("role", "hint");
    subtitle_->setWordWrap(true);
    // Child labels would otherwise be the ones under the mouse; transparent to it, they let a
    // press on them reach the card.
    for (QLabel *label : {title_, subtitle_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Names a colour field of the theme rather than a colour, so no fixed value is chosen here.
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
    // The texts take the spare width, which keeps the chevron at the right edge.
    layout->addLayout(texts, 1);
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
}

QString NavigationCard::title() const {
    return title_->text();
}

QString NavigationCard::subtitle() const {
    return subtitle_->text();
}
