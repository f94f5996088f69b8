#include "widgets/DialogPlacement.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/WindowBounds.h"

#include <QWidget>

void placeInsideWindow(QWidget &dialog) {
    const QWidget *parent = dialog.parentWidget();
    const QWidget *window = parent ? parent->window() : nullptr;
    if (!window || window == &dialog || !window->isVisible())
        return;
    QRect bounds = windowBounds(*window);
    // Room for the dialog's own frame where the platform draws one.
    const int margem = ThemeMetrics::kSpaceL;
    bounds.adjust(margem, margem, -margem, -margem);
    if (bounds.isEmpty())
        return;
    const QSize size = dialog.size().boundedTo(bounds.size());
    dialog.setMinimumSize(dialog.minimumSize().boundedTo(size));
    dialog.resize(size);
    QRect placed(QPoint(), size);
    placed.moveCenter(window->geometry().center());
    dialog.move(inside(placed, bounds).topLeft());
}
