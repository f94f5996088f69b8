/*
 * Lays out a section's title beside an add button and announces clicks on that button through a
 * signal, leaving the adding itself to whoever listens. The icon is drawn in the theme's accent
 * colour and drawn again when the palette changes.
 */
#include "modules/client/widgets/ClienteSecaoHeader.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace ThemeMetrics;

ClienteSecaoHeader::ClienteSecaoHeader(const QString &title, const QString &addToolTip, QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(title, this))
    , add_(new QToolButton(this)) {
    title_->setObjectName(QStringLiteral("secaoTitulo"));
    title_->setProperty("role", "cardTitle");
    add_->setObjectName(QStringLiteral("adicionarButton"));
    add_->setToolTip(addToolTip);
    // The button has only an icon, so screen readers need the tooltip's words as its name.
    add_->setAccessibleName(addToolTip);
    add_->setAutoRaise(true);
    add_->setIconSize(QSize(kIconSize + 4, kIconSize + 4));
    add_->setCursor(Qt::PointingHandCursor);
    // Signal to signal: the click's checked argument is dropped.
    connect(add_, &QToolButton::clicked, this, &ClienteSecaoHeader::adicionar);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    // The stretch gives the title the spare width and keeps the button at the right end.
    layout->addWidget(title_, 1);
    layout->addWidget(add_);
    refreshLook();
}

void ClienteSecaoHeader::refreshLook() {
    add_->setIcon(PaintedIcons::plus(AppTheme::current().colors.accent));
}

// The icon keeps the colour it was drawn with, so a new palette calls for a new icon.
void ClienteSecaoHeader::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
    QWidget::changeEvent(event);
}
