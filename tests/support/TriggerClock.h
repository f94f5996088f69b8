#pragma once

#include "platform/Clock.h"

#include <functional>
#include <utility>

// Another clock's time, with a step the test arms to run at the next reading, before the time is
// given: what happens between the moment a writer reads the time and its write (a run's, from the
// side). The step runs once, on the thread that reads.
class TriggerClock : public Clock {
public:
    explicit TriggerClock(Clock &base)
        : base_(base) {}

    void atNextReading(std::function<void()> step) { step_ = std::move(step); }

    QDateTime now() const override {
        if (const std::function<void()> step = std::exchange(step_, {}))
            step();
        return base_.now();
    }

private:
    Clock &base_;
    mutable std::function<void()> step_;
};
