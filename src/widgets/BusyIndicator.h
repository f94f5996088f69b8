#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A small spinning arc that says "working" while it is visible.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(int diameter, QWidget *parent = nullptr);

    // Invalid: the palette's highlight colour.
    void setColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int diameter_;
    int angle_ = 0;
    QColor color_;
    QTimer *timer_;
};
