#include "widgets/DialogPlacement.h"

#include "shared/theme/ThemeMetrics.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

void placeInsideWindow(QWidget &dialog) {
    const QWidget *parent = dialog.parentWidget();
    const QWidget *window = parent ? parent->window() : nullptr;
    if (!window || window == &dialog || !window->isVisible())
        return;
    QRect bounds = window->geometry();
    if (const QScreen *screen = window->screen())
        bounds = bounds.intersected(screen->availableGeometry());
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
    placed.moveLeft(std::clamp(placed.left(), bounds.left(), bounds.right() - size.width() + 1));
    placed.moveTop(std::clamp(placed.top(), bounds.top(), bounds.bottom() - size.height() + 1));
    dialog.move(placed.topLeft());
}
