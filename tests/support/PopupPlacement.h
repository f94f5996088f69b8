#pragma once

#include <QRect>

#include <cstdlib>

// Whether a pop-up (a menu) hangs from the button that opened it, both in global coordinates:
// its top edge at the button's bottom edge (or its bottom edge at the button's top, where there
// was no room below), and its left or its right edge lined up with the button's.
inline bool hangsFromButton(const QRect &popup, const QRect &button, int tolerance = 2) {
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    const bool vertical = near(popup.top(), button.bottom() + 1) || near(popup.bottom() + 1, button.top());
    const bool horizontal = near(popup.left(), button.left()) || near(popup.right(), button.right());
    return vertical && horizontal;
}
