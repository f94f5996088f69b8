#pragma once

#include <functional>

// A page holding input that leaving it would lose. Its own back action asks the user first; so
// does whoever else would close it (the main window, on close or quit), through this.
class LeaveCheck {
public:
    virtual ~LeaveCheck() = default;

    // Asks when something would be lost and answers once: true when the page may go (or is gone
    // already: it saved and closed itself), false to stay.
    virtual void confirmLeave(std::function<void(bool mayLeave)> answer) = 0;
};
