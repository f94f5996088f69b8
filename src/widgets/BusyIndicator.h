#pragma once

#include <QWidget>

class QTimer;

// A spinning arc in the theme's accent, shown while a screen loads. It only animates while
// visible.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr, int diameter = 36);
    QSize sizeHint() const override;
    // A blank page with an indicator in its centre, shown while a screen loads.
    static QWidget *page(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *timer_;
    int diameter_;
    int angle_ = 0;
};
