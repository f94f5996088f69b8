/*
 * Works out a global position for a menu under a painted button, flipping it sideways or upward at
 * the window's edges.
 */
#include "widgets/MenuAtButton.h"

#include "widgets/WindowBounds.h"

#include <QMenu>
#include <QWidget>

void popupAtButton(QMenu &menu, QWidget &area, const QRect &button) {
    const QRect global(area.mapToGlobal(button.topLeft()), button.size());
    const QSize size = menu.sizeHint();
    const QRect bounds = windowBounds(*area.window());
    QPoint at = global.bottomLeft() + QPoint(0, 1);
    if (at.x() + size.width() - 1 > bounds.right())
        at.setX(global.right() - size.width() + 1);
    // With too little room above as well, the menu stays below.
    if (at.y() + size.height() - 1 > bounds.bottom() && global.top() - size.height() >= bounds.top())
        at.setY(global.top() - size.height());
    menu.popup(at);
}
