#pragma once

#include "platform/Clock.h"

#include <QList>

#include <chrono>
#include <mutex>

// Where waiting happens. Services that wait between attempts (the ERP API back-off) take a
// Sleeper, so that tests see the waits without spending them.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;

    // Blocks the calling thread for real; a wait of work that is asked to stop (StopFlag) ends
    // then, and the work's next step meets the stop.
    static Sleeper &system();
};

// Records every wait and returns at once; moves a ManualClock by the wait when given one, so
// that times computed after the wait are as they would be.
class RecordingSleeper : public Sleeper {
public:
    explicit RecordingSleeper(ManualClock *clock = nullptr)
        : clock_(clock) {}

    void sleepFor(std::chrono::milliseconds duration) override {
        std::lock_guard lock(mutex_);
        waits_.append(duration.count());
        if (clock_)
            clock_->advanceMs(duration.count());
    }
    QList<qint64> waitsMs() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    mutable std::mutex mutex_;
    ManualClock *clock_;
    QList<qint64> waits_;
};
