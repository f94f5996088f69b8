#include "widgets/ActionTile.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/PaintedIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace ThemeMetrics;

ActionTile::ActionTile(QIcon (*icon)(const QColor &), const QColor &iconColor, const QString &title,
                       const QString &subtitle, QWidget *parent)
    : QFrame(parent)
    , icon_(new QLabel(this))
    , title_(new QLabel(title, this))
    , subtitle_(new QLabel(subtitle, this))
    , arrow_(new QLabel(this))
    , busyIndicator_(new BusyIndicator(20, this))
    , iconPainter_(icon)
    , iconColor_(iconColor) {
    setProperty("role", "card");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);

    icon_->setFixedSize(kIconSize + kSpaceS, kIconSize + kSpaceS);
    icon_->setAlignment(Qt::AlignCenter);
    title_->setObjectName(QStringLiteral("tileTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("role", "sectionTitle");
    subtitle_->setObjectName(QStringLiteral("tileSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setProperty("role", "hint");
    subtitle_->setWordWrap(true);
    arrow_->setFixedSize(kIconSize, kIconSize);
    busyIndicator_->hide();

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    layout->setSpacing(kSpaceL);
    layout->addWidget(icon_);
    layout->addLayout(texts, 1);
    layout->addWidget(arrow_);
    layout->addWidget(busyIndicator_);
    refresh();
}

QString ActionTile::title() const {
    return title_->text();
}

QString ActionTile::subtitle() const {
    return subtitle_->text();
}

void ActionTile::setBusy(bool busy) {
    busy_ = busy;
    arrow_->setVisible(!busy);
    busyIndicator_->setVisible(busy);
    setEnabled(!busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ActionTile::click() {
    if (isEnabled() && !busy_)
        emit clicked();
}

void ActionTile::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    QFrame::mouseReleaseEvent(event);
}

void ActionTile::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ActionTile::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        refresh();
    QFrame::changeEvent(event);
}

void ActionTile::refresh() {
    const AppTheme::Colors &colors = AppTheme::current().colors;
    const QColor tint = isEnabled() ? iconColor_ : colors.textSecondary;
    icon_->setPixmap(iconPainter_(tint).pixmap(kIconSize, kIconSize));
    arrow_->setPixmap(PaintedIcons::chevronRight(colors.textSecondary).pixmap(kIconSize, kIconSize));
    busyIndicator_->setColor(iconColor_);
}
