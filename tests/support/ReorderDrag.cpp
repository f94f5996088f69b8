/*
 * Plays a mouse drag on a list's viewport with events sent synchronously: a press on the row's
 * handle, two moves, and a release at the gap.
 */
#include "support/ReorderDrag.h"

#include "widgets/ReorderableList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

void dragRow(ReorderableList *list, int from, int gap) {
    QWidget *viewport = list->viewport();
    const QPoint start = list->handleRect(from).center();
    // Gap 3 lies three row heights below the top of the content; subtracting the scroll value
    // turns that into viewport coordinates.
    const QPoint end(start.x(), gap * ReorderableList::kRowHeight - list->verticalScrollBar()->value());
    const auto send = [viewport](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, (start + end) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
}
