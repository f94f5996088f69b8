#pragma once

#include <QFrame>

// A frame that is one click target as a whole (a notice that opens its list); the buttons it
// holds stay their own. The click comes through the widget's own mouse handling, which Qt gives
// an enabled widget only: disabled, or inside a disabled screen, it takes none, as a button would
// not (an event filter sees the click before the disabled widget drops it).
class ClickableFrame : public QFrame {
    Q_OBJECT
public:
    explicit ClickableFrame(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
};
