/*
 * Builds a card that behaves as one button, with mouse and keyboard input both ending in click(),
 * the one place that emits clicked(). setBusy() swaps the arrow for the spinner and disables the
 * whole tile, so Qt stops delivering input to it while the work lasts.
 */
#include "widgets/ActionTile.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ThemedIcon.h"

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
    , icon_(new IconLabel(icon, iconColor, kIconSize, this))
    , title_(new QLabel(title, this))
    , subtitle_(new QLabel(subtitle, this))
    , arrow_(new IconLabel(&PaintedIcons::chevronRight, &AppTheme::Colors::textSecondary, kIconSize, this))
    , busyIndicator_(new BusyIndicator(this, 20)) {
    setProperty("role", "card");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);

    title_->setObjectName(QStringLiteral("tileTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("role", "sectionTitle");
    subtitle_->setObjectName(QStringLiteral("tileSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setProperty("role", "hint");
    subtitle_->setWordWrap(true);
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
}

QString ActionTile::title() const {
    return title_->text();
}

QString ActionTile::subtitle() const {
    return subtitle_->text();
}

// Also owns the enabled state: setBusy(false) enables the tile even if a caller had disabled it
// before.
void ActionTile::setBusy(bool busy) {
    busy_ = busy;
    arrow_->setVisible(!busy);
    busyIndicator_->setVisible(busy);
    setEnabled(!busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ActionTile::click() {
    // Qt withholds user input from a disabled widget, but click() is public and can be called from
    // code, so the state is checked here as well.
    if (isEnabled() && !busy_)
        emit clicked();
}

void ActionTile::mouseReleaseEvent(QMouseEvent *event) {
    // Letting go outside the tile is no click, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    // The base handler runs after clicked() was emitted, so a connected slot that removes the tile
    // has to use deleteLater() and not delete.
    QFrame::mouseReleaseEvent(event);
}

void ActionTile::keyPressEvent(QKeyEvent *event) {
    // Key_Enter is the one on the keypad. Returning without the base handler keeps the event
    // accepted; otherwise it would go on to the parent, where a dialog could press its default
    // button.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}
