#pragma once

#include "models/SyncProgressDirection.h"

#include <QWidget>

class QVariantAnimation;

// The progress dialog's moving arrow: down while data comes from the server, up while it goes
// to it, gliding to and fro (650 ms each way, eased in and out) across a fifth of its size
// either side of the centre.
class SyncDirectionArrow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 650;

    explicit SyncDirectionArrow(SyncProgressDirection direction, int size = 52, QWidget *parent = nullptr);

    // A new direction keeps the running animation; only the arrow and its travel change.
    void setDirection(SyncProgressDirection direction);
    SyncProgressDirection direction() const { return direction_; }
    // The arrow's vertical offset from the centre at animation value v (0 to 1).
    static qreal offsetAt(qreal v, SyncProgressDirection direction, int size);
    bool animating() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SyncProgressDirection direction_;
    int size_;
    QVariantAnimation *animation_;
};
