#pragma once

class QApplication;

// What every window of the application does the way desktop users expect, installed once on the
// application so that no screen has to remember it:
// - A combo box, spin box, date or time edit, slider or tab bar takes the mouse wheel only while
//   it has the keyboard focus (reached by a click or Tab; a tab bar by Tab only), and the wheel
//   never gives it that focus. Otherwise the wheel goes on to what holds it, so scrolling a long
//   form scrolls the form and never changes a choice or a tab the user did not touch; over a tab
//   bar that heads a scrolling page (the client form's, a route execution's), the notch scrolls
//   that page.
// - A pop-up menu opens inside the window it belongs to (and inside the screen), not past its
//   edge where the window's owner cannot see it.
class DesktopRules {
public:
    static void install(QApplication &app);
};
