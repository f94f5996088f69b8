#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

// Shows one card of a list at a time, with a navigation row: a previous button (enabled from the
// second card on), one dot per card (the current one highlighted; each dot goes to its card) and
// a next button (enabled before the last card), and under the row the counter "n de m".
// The client form's address, phone and e-mail sections page through their cards with it.
class PagedCardView : public QWidget {
    Q_OBJECT
public:
    enum class NavigationPlacement { belowCards, aboveCards };
    struct Options {
        NavigationPlacement placement = NavigationPlacement::belowCards;
        // The navigation row and counter show only from this many cards on.
        int navigationMinimumCards = 1;
        QString previousToolTip;
        QString nextToolTip;
    };

    explicit PagedCardView(QWidget *parent = nullptr);
    explicit PagedCardView(const Options &options, QWidget *parent = nullptr);

    int count() const;
    int currentIndex() const;
    QWidget *card(int index) const;

    // The view takes ownership of cards it holds; takeCard gives it back (the card is hidden and
    // has no parent). Positions after the changed one move by one; the current card stays current
    // when it is still there.
    void addCard(QWidget *card);
    void insertCard(int index, QWidget *card);
    QWidget *takeCard(int index);

    // Shows the card at index (clamped to the list); does nothing on an empty view.
    void setCurrentIndex(int index);
    void previous() { setCurrentIndex(currentIndex() - 1); }
    void next() { setCurrentIndex(currentIndex() + 1); }

    QString counterText() const;
    // Fixes the height of the card area (the navigation row is not counted); a card taller than
    // it scrolls inside it.
    void setCardAreaHeight(int height);
    int cardAreaHeight() const;

signals:
    void currentChanged(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshNavigation();
    void rebuildDots();

    Options options_;
    QStackedWidget *stack_;
    QWidget *navigation_;
    QToolButton *previous_;
    QToolButton *next_;
    QWidget *dotsBox_;
    QHBoxLayout *dotsLayout_;
    QList<QToolButton *> dots_;
    QLabel *counter_;
    int lastReported_ = -1;
};
