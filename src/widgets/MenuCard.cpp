#include "widgets/MenuCard.h"

#include "shared/theme/ThemeMetrics.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr int kMenuIconSize = 40;
constexpr int kBadgePaddingV = 2;
constexpr int kBadgePaddingH = 10;

// The accent laid thinly over the card, so the tint reads on light and dark cards alike.
QColor tint(const QColor &accent, qreal alpha) {
    QColor c = accent;
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

MenuCard::MenuCard(IconPainter icon, const QString &title, const QColor &accent, QWidget *parent)
    : CardButton(title, kCardRadius, parent)
    , accent_(accent)
    , iconBox_(new IconLabel(icon, accent, kMenuIconSize, this))
    , title_(new QLabel(title, this))
    , badge_(new QLabel(this)) {
    // Cards of one row take the height of the tallest (the one with a badge).
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    iconBox_->setObjectName(QStringLiteral("menuIcon"));
    iconBox_->setAlignment(Qt::AlignCenter);
    iconBox_->setFixedSize(kMenuIconSize + 2 * kSpaceM, kMenuIconSize + 2 * kSpaceM);
    title_->setObjectName(QStringLiteral("menuTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    badge_->setObjectName(QStringLiteral("badge"));
    badge_->setTextFormat(Qt::PlainText);
    badge_->setAlignment(Qt::AlignCenter);
    // One line, never wrapped: a chip of two lines is cut at its rounded top and bottom, and
    // the count must read whole. The card is wide enough for it at the window's smallest size.
    badge_->hide();
    for (QLabel *label : {iconBox_, title_, badge_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceXl, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceM);
    layout->addWidget(iconBox_, 0, Qt::AlignHCenter);
    layout->addWidget(title_);
    layout->addWidget(badge_, 0, Qt::AlignHCenter);
    layout->addStretch();
    restyle();
}

QString MenuCard::title() const {
    return title_->text();
}

QString MenuCard::badgeText() const {
    return badge_->isHidden() ? QString() : badge_->text();
}

void MenuCard::setBadge(const QString &text, const QColor &color) {
    badgeColor_ = color;
    badge_->setText(text);
    badge_->setVisible(!text.isEmpty());
    restyle();
}

void MenuCard::restyle() {
    iconBox_->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                .arg(tint(accent_, 0.14).name(QColor::HexArgb))
                                .arg(kCardRadius));
    title_->setStyleSheet(
        QStringLiteral("font-weight: 700; font-size: %1px; background: transparent;").arg(kCardTitleTextPx));
    // Round ends: half the chip's height. A style sheet draws square corners when the radius
    // passes half the height.
    QFont font = badge_->font();
    font.setPixelSize(kSmallTextPx);
    font.setWeight(QFont::DemiBold);
    const int radius = (QFontMetrics(font).height() + 2 * kBadgePaddingV) / 2;
    badge_->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: %3px; padding: %4px %5px; "
                       "font-weight: 600; font-size: %6px;")
            .arg(badgeColor_.name(), tint(badgeColor_, 0.15).name(QColor::HexArgb))
            .arg(radius)
            .arg(kBadgePaddingV)
            .arg(kBadgePaddingH)
            .arg(kSmallTextPx));
}
