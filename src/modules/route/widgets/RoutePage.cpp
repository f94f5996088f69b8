/*
 * Stacks a title bar over a body slot that takes the remaining height, and gives screens small
 * helpers for labels, icons and scroll areas. The slot starts empty, and each `trocarCorpo` call
 * retires the current body before showing the next.
 */
#include "modules/route/widgets/RoutePage.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

RoutePage::RoutePage(RouteTitleBar::IconPainter icone, QWidget *parent)
    : QWidget(parent)
    , titleBar_(new RouteTitleBar(icone, this))
    , corpo_(new QVBoxLayout) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar_);
    corpo_->setContentsMargins(0, 0, 0, 0);
    corpo_->setSpacing(0);
    layout->addLayout(corpo_, 1);
}

void RoutePage::trocarCorpo(QWidget *novo) {
    // There is no body to retire on the first call. `novo` must be a different widget from the
    // current body, which is about to be deleted.
    if (atual_) {
        corpo_->removeWidget(atual_);
        atual_->hide();
        // Without a parent, the old body no longer turns up in searches of the page's children
        // while its deletion is pending.
        atual_->setParent(nullptr);
        atual_->deleteLater();
    }
    atual_ = novo;
    corpo_->addWidget(atual_);
}

QLabel *RoutePage::plainLabel(const QString &texto, const QString &estilo, QWidget *parent, bool quebrar) {
    auto *label = new QLabel(texto, parent);
    label->setTextFormat(Qt::PlainText);
    if (quebrar)
        label->setWordWrap(true);
    label->setStyleSheet(estilo);
    return label;
}

QLabel *RoutePage::iconLabel(RouteTitleBar::IconPainter painter, const QColor &cor, int px, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFixedSize(px, px);
    label->setPixmap(painter(cor).pixmap(px, px));
    return label;
}

QScrollArea *RoutePage::scrolling(QWidget *conteudo, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(conteudo);
    return scroll;
}
