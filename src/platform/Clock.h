#pragma once

#include <QDateTime>

#include <mutex>

// Where "now" comes from. Services whose behaviour depends on the time take a Clock, so that
// tests can set the time instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;
    // The current instant as a local date-time.
    virtual QDateTime now() const = 0;

    // The real clock of the machine.
    static Clock &system();
};

// A clock stopped at one instant, for work that stamps many rows written in one commit with
// the moment it began: each reading of the machine's clock converts to local time, which costs
// more than writing a contact row.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at)
        : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }

private:
    QDateTime at_;
};

// A clock that only moves when told to (tests, benchmarks). Thread-safe: a request waiting out a
// rate limit on a worker (RecordingSleeper) moves it while the sync's thread reads it.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::currentDateTime())
        : now_(std::move(start)) {}

    QDateTime now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void setNow(const QDateTime &now) {
        std::lock_guard lock(mutex_);
        now_ = now;
    }
    void advanceMs(qint64 ms) {
        std::lock_guard lock(mutex_);
        now_ = now_.addMSecs(ms);
    }
    void advanceSecs(qint64 secs) {
        std::lock_guard lock(mutex_);
        now_ = now_.addSecs(secs);
    }

private:
    mutable std::mutex mutex_;
    QDateTime now_;
};
