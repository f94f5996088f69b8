/*
 * Builds a fixed-height bar whose title gives way to the buttons beside it. The full title stays
 * in titulo_ while the label holds only what fits, so elide() can start again from the whole text
 * whenever setTitle(), a resize of the bar or a resize of the label calls it. Actions sit in a
 * nested layout of their own, which lets clearActions() empty it without touching the back button,
 * the icon or the title.
 */
#include "modules/route/widgets/RouteTitleBar.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainToolTip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace ThemeMetrics;

RouteTitleBar::RouteTitleBar(IconPainter icone, QWidget *parent)
    : QFrame(parent)
    , title_(new QLabel(this))
    , actions_(new QHBoxLayout) {
    setProperty("role", "appBar");
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(kAppBarHeight);
    const QColor cor = AppTheme::current().colors.onLeading;

    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIconSize(QSize(kIconSize, kIconSize));
    back->setIcon(PaintedIcons::back(cor));
    back->setToolTip(tr("Voltar"));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &RouteTitleBar::backClicked);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpaceS, 0, kSpaceS, 0);
    layout->setSpacing(0);
    layout->addWidget(back);
    layout->addSpacing(kSpaceS);
    if (icone) {
        auto *icon = new QLabel(this);
        icon->setFixedSize(24, 24);
        icon->setPixmap(icone(cor).pixmap(24, 24));
        layout->addWidget(icon);
        layout->addSpacing(10);
    }
    title_->setObjectName(QStringLiteral("appBarTitle"));
    title_->setProperty("role", "appBarTitle");
    title_->setTextFormat(Qt::PlainText);
    title_->setMinimumWidth(40);
    // Ignored keeps the label's text out of the width calculation: otherwise a long title would
    // claim room from the actions, and each cut would change the width that the next cut is
    // measured against.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->installEventFilter(this);
    layout->addWidget(title_, 1);
    actions_->setSpacing(0);
    // actions_ was created without a parent; this call hands it to the bar's layout, which owns it
    // from here on.
    layout->addLayout(actions_);
}

void RouteTitleBar::setTitle(const QString &titulo) {
    titulo_ = titulo;
    title_->setToolTip(plainToolTip(titulo));
    elide();
}

// Deletes the buttons at once, so pointers kept from addAction() are invalid afterwards.
void RouteTitleBar::clearActions() {
    while (QLayoutItem *item = actions_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// `nome` is the key that action() later searches by. `icone` is called without a check, so it must
// not be null here, unlike in the constructor.
QToolButton *RouteTitleBar::addAction(const char *nome, const QString &dica, IconPainter icone,
                                      std::function<void()> acao) {
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(nome));
    button->setToolTip(dica);
    button->setIcon(icone(AppTheme::current().colors.onLeading));
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this, [acao = std::move(acao)] { acao(); });
    actions_->addWidget(button);
    return button;
}

// Searches all descendants by object name, so it also finds "backButton"; null when nothing
// matches.
QToolButton *RouteTitleBar::action(const char *nome) const {
    return findChild<QToolButton *>(QString::fromLatin1(nome));
}

void RouteTitleBar::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    elide();
}

bool RouteTitleBar::eventFilter(QObject *watched, QEvent *event) {
    // The title's room changes with the actions beside it, not only with the bar's width.
    if (watched == title_ && event->type() == QEvent::Resize)
        elide();
    return QFrame::eventFilter(watched, event);
}

void RouteTitleBar::elide() {
    title_->setText(title_->fontMetrics().elidedText(titulo_, Qt::ElideRight, std::max(title_->width(), 40)));
}
