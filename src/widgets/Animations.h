#pragma once

// The one switch for screen animations (page slides, panel fades). Tests and screenshots turn
// it off so that every change is on screen at once.
class Animations {
public:
    static bool enabled();
    static void setEnabled(bool enabled);
    // The duration to animate with: ms while animations are on, 0 when they are off.
    static int duration(int ms);
};
