/*
 * Drives a paged card view through its buttons, dots and index calls, and checks that the controls
 * follow the current card. The fixture fills the view with numbered labels and records the index
 * from each change signal, so a test can check both the card reached and the path to it. A label
 * keeps its number when removals shift the indexes, which shows whether the same card is still
 * current.
 */
#include "widgets/PagedCardView.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct Fixture {
    PagedCardView view;
    QToolButton *previous = view.findChild<QToolButton *>("previousPageButton");
    QToolButton *next = view.findChild<QToolButton *>("nextPageButton");
    QLabel *counter = view.findChild<QLabel *>("pageCounter");
    std::vector<int> shown;

    explicit Fixture(int cards) {
        // Connected before the cards go in, so that the change to index 0 made by the first card
        // is recorded too.
        QObject::connect(&view, &PagedCardView::currentChanged, [this](int i) { shown.push_back(i); });
        for (int i = 0; i < cards; ++i)
            view.addCard(new QLabel(QString::number(i)));
        view.show();
    }
    QToolButton *dot(int i) const { return view.findChild<QToolButton *>(QString("pageDot%1").arg(i)); }
    QString currentText() const { return static_cast<QLabel *>(view.card(view.currentIndex()))->text(); }
};

TEST(PagedCardViewTest, ButtonsDotsAndCounterFollowTheCurrentCard) {
    Fixture f(3);
    EXPECT_EQ(f.counter->text(), "1 de 3");
    EXPECT_FALSE(f.previous->isEnabled());
    EXPECT_TRUE(f.next->isEnabled());
    EXPECT_TRUE(f.dot(0)->property("current").toBool());

    f.next->click();
    f.next->click();
    EXPECT_EQ(f.counter->text(), "3 de 3");
    EXPECT_TRUE(f.previous->isEnabled());
    EXPECT_FALSE(f.next->isEnabled());
    EXPECT_TRUE(f.dot(2)->property("current").toBool());
    EXPECT_FALSE(f.dot(0)->property("current").toBool());

    f.dot(1)->click();
    EXPECT_EQ(f.currentText(), "1");
    // 0 comes from the first card added, 1 and 2 from the clicks on next, and the last 1 from the
    // dot.
    EXPECT_EQ(f.shown, (std::vector<int>{0, 1, 2, 1}));
}

TEST(PagedCardViewTest, TakingACardKeepsTheCurrentOneWhileItIsThere) {
    Fixture f(3);
    f.view.setCurrentIndex(2);
    delete f.view.takeCard(0);
    EXPECT_EQ(f.currentText(), "2");
    EXPECT_EQ(f.counter->text(), "2 de 2");
    EXPECT_EQ(f.dot(2), nullptr);

    // The cards left are "1" and "2", so index 1 is now the current card "2".
    delete f.view.takeCard(1);
    EXPECT_EQ(f.currentText(), "1") << "the current card gone, a neighbour shows";
    EXPECT_EQ(f.counter->text(), "1 de 1");
    EXPECT_FALSE(f.previous->isEnabled());
    EXPECT_FALSE(f.next->isEnabled());
    f.view.setCurrentIndex(7);
    EXPECT_EQ(f.view.currentIndex(), 0);
}

TEST(PagedCardViewTest, NavigationHiddenBelowItsMinimum) {
    PagedCardView view(
        PagedCardView::Options{PagedCardView::NavigationPlacement::aboveCards, 2, "Anterior", "Próximo"});
    view.addCard(new QLabel("a"));
    // A child of a hidden window is never visible, so without this the next check would pass
    // whatever the minimum.
    view.show();
    QToolButton *next = view.findChild<QToolButton *>("nextPageButton");
    EXPECT_FALSE(next->isVisible());
    view.addCard(new QLabel("b"));
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(next->toolTip(), "Próximo");
}

} // namespace
