#include "widgets/ClickableFrame.h"

#include <QMouseEvent>

ClickableFrame::ClickableFrame(QWidget *parent)
    : QFrame(parent) {
    setCursor(Qt::PointingHandCursor);
}

void ClickableFrame::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Taken, so that the release comes here too, wherever the pointer is by then.
    pressed_ = true;
    event->accept();
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    event->accept();
    // A press that leaves the frame before its release is no click, as on a button.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}
