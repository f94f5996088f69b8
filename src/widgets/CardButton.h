#pragma once

#include <QAbstractButton>

// A card that is one button (MenuCard, NavigationCard): a click anywhere on it counts, it takes
// the keyboard focus, and it paints its own rounded face in the theme's card colours, lighter
// under the mouse or the focus and darker while pressed. The subclass lays out the content; the
// size hint is its layout's.
class CardButton : public QAbstractButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;

protected:
    CardButton(const QString &accessibleName, int radius, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int radius_;
};
