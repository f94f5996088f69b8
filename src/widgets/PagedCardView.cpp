/*
 * Keeps a stack of cards and its navigation row in step. A card is wrapped in a scrolling page
 * before it enters the QStackedWidget, which alone holds the count and the current index. Adding
 * or taking a card ends in rebuildDots, which matches the dots to the pages and then calls
 * refreshNavigation. Clicks on buttons and dots go through setCurrentIndex to the stack, whose
 * change signal leads to the same refresh. That refresh reads everything back from the stack and
 * is the one place that emits the view's own currentChanged.
 */
#include "widgets/PagedCardView.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr int kDotSize = 8;
constexpr int kCurrentDotWidth = 20;

} // namespace

PagedCardView::PagedCardView(QWidget *parent)
    : PagedCardView(Options{}, parent) {}

// Members initialise in the header's declaration order. The buttons, dotsBox_ and counter_ take
// navigation_ as parent and dotsLayout_ takes dotsBox_, so those two must stay declared before
// their users.
PagedCardView::PagedCardView(const Options &options, QWidget *parent)
    : QWidget(parent)
    , options_(options)
    , stack_(new QStackedWidget(this))
    , navigation_(new QWidget(this))
    , previous_(new QToolButton(navigation_))
    , next_(new QToolButton(navigation_))
    , dotsBox_(new QWidget(navigation_))
    , dotsLayout_(new QHBoxLayout(dotsBox_))
    , counter_(new QLabel(navigation_)) {
    setObjectName(QStringLiteral("pagedCardView"));
    stack_->setObjectName(QStringLiteral("pageStack"));
    previous_->setObjectName(QStringLiteral("previousPageButton"));
    next_->setObjectName(QStringLiteral("nextPageButton"));
    previous_->setToolTip(options_.previousToolTip);
    next_->setToolTip(options_.nextToolTip);
    for (QToolButton *button : {previous_, next_}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(previous_, &QToolButton::clicked, this, &PagedCardView::previous);
    connect(next_, &QToolButton::clicked, this, &PagedCardView::next);
    dotsBox_->setObjectName(QStringLiteral("pageDots"));
    dotsLayout_->setContentsMargins(0, 0, 0, 0);
    dotsLayout_->setSpacing(kSpaceXs + 2);
    counter_->setObjectName(QStringLiteral("pageCounter"));
    counter_->setProperty("role", "hint");
    counter_->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout;
    row->setSpacing(kSpaceS);
    row->addStretch();
    row->addWidget(previous_);
    row->addWidget(dotsBox_);
    row->addWidget(next_);
    row->addStretch();
    auto *navigationLayout = new QVBoxLayout(navigation_);
    navigationLayout->setContentsMargins(0, 0, 0, 0);
    navigationLayout->setSpacing(0);
    navigationLayout->addLayout(row);
    navigationLayout->addWidget(counter_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    if (options_.placement == NavigationPlacement::aboveCards) {
        layout->addWidget(navigation_);
        layout->addWidget(stack_, 1);
    } else {
        layout->addWidget(stack_, 1);
        layout->addWidget(navigation_);
    }
    connect(stack_, &QStackedWidget::currentChanged, this, [this] { refreshNavigation(); });
    refreshNavigation();
}

int PagedCardView::count() const {
    return stack_->count();
}

int PagedCardView::currentIndex() const {
    return stack_->currentIndex();
}

QWidget *PagedCardView::card(int index) const {
    auto *page = qobject_cast<QScrollArea *>(stack_->widget(index));
    return page ? page->widget() : nullptr;
}

void PagedCardView::addCard(QWidget *card) {
    insertCard(count(), card);
}

// The page owns the card from setWidget on. Inserting the first page makes it current, so
// refreshNavigation runs once before its dot exists, and again from rebuildDots.
void PagedCardView::insertCard(int index, QWidget *card) {
    // A card taller than the fixed card area scrolls in it instead of squeezing its fields.
    auto *page = new QScrollArea(stack_);
    page->setObjectName(QStringLiteral("cardPage"));
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setWidget(card);
    stack_->insertWidget(index, page);
    rebuildDots();
}

QWidget *PagedCardView::takeCard(int index) {
    auto *page = qobject_cast<QScrollArea *>(stack_->widget(index));
    if (!page)
        return nullptr;
    // removeWidget leaves the page alive, and takeWidget releases the card from it. Deleting the
    // page before that would delete the card too.
    stack_->removeWidget(page);
    QWidget *card = page->takeWidget();
    card->hide();
    card->setParent(nullptr);
    delete page;
    rebuildDots();
    return card;
}

// The empty check is needed because std::clamp requires its lower bound not to exceed the upper,
// and an empty view would give 0 and -1. With three cards, next() on the last one asks for 3 and
// stays at 2.
void PagedCardView::setCurrentIndex(int index) {
    if (count() == 0)
        return;
    stack_->setCurrentIndex(std::clamp(index, 0, count() - 1));
}

void PagedCardView::setCardAreaHeight(int height) {
    stack_->setFixedHeight(height);
}

int PagedCardView::cardAreaHeight() const {
    return stack_->height();
}

QString PagedCardView::counterText() const {
    return count() == 0 ? QString() : tr("%1 de %2").arg(currentIndex() + 1).arg(count());
}

// Dots are added and removed only at the end, wherever the card went in, because each one captures
// its index when created. Dot 2 therefore still selects position 2 after an insertion at 0.
void PagedCardView::rebuildDots() {
    while (dots_.size() > count())
        delete dots_.takeLast();
    while (dots_.size() < count()) {
        auto *dot = new QToolButton(dotsBox_);
        const int index = int(dots_.size());
        dot->setObjectName(QStringLiteral("pageDot%1").arg(index));
        dot->setCursor(Qt::PointingHandCursor);
        dot->setFixedHeight(kDotSize);
        connect(dot, &QToolButton::clicked, this, [this, index] { setCurrentIndex(index); });
        dotsLayout_->addWidget(dot);
        dots_.append(dot);
    }
    refreshNavigation();
}

void PagedCardView::refreshNavigation() {
    const int current = currentIndex();
    navigation_->setVisible(count() >= std::max(1, options_.navigationMinimumCards));
    previous_->setEnabled(current > 0);
    next_->setEnabled(current >= 0 && current < count() - 1);
    counter_->setText(counterText());

    const AppTheme::Colors &colors = AppTheme::current().colors;
    previous_->setIcon(PaintedIcons::chevronLeft(colors.accent));
    next_->setIcon(PaintedIcons::chevronRight(colors.accent));
    // Runs over dots_, not count(), since the stack can signal a change while the two still
    // differ.
    for (int i = 0; i < dots_.size(); ++i) {
        const bool isCurrent = i == current;
        dots_[i]->setProperty("current", isCurrent);
        dots_[i]->setFixedWidth(isCurrent ? kCurrentDotWidth : kDotSize);
        const QString style =
            QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                .arg((isCurrent ? colors.accent : colors.outline).name())
                .arg(kDotSize / 2);
        // Setting a style sheet makes Qt restyle the widget, so an unchanged one is left alone.
        if (dots_[i]->styleSheet() != style)
            dots_[i]->setStyleSheet(style);
    }
    // Several refreshes can follow one change, so only a new index is emitted. Inserting at 0
    // while card 2 is current moves the index to 3 without a signal from the stack, and this
    // comparison still reports it. An emptied view stores -1 silently, so the next first card is
    // announced as 0.
    if (current != lastReported_) {
        lastReported_ = current;
        if (current >= 0)
            emit currentChanged(current);
    }
}

// The chevrons are pixmaps and the dots' sheets hold fixed colour names, so neither follows a new
// palette until it is rebuilt here.
void PagedCardView::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshNavigation();
    QWidget::changeEvent(event);
}
