#pragma once

#include <QRect>

class QMenu;
class QWidget;

// Opens `menu` at a button that a delegate paints (no widget of its own): `button` is its
// rectangle in `area`'s coordinates. The menu hangs from the button's bottom edge, starting at
// its left edge, or ending at its right edge where the window has no room on the right (the ⋮
// of a card sits at the window's right side); above the button where there is no room below.
// Opened at the click instead, a menu that then had to be moved back inside the window landed a
// menu's width away from its button.
void popupAtButton(QMenu &menu, QWidget &area, const QRect &button);
