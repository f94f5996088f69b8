#pragma once

#include <QDateTime>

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

// A clock that only moves when told to (tests, benchmarks).
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::currentDateTime())
        : now_(std::move(start)) {}

    QDateTime now() const override { return now_; }
    void setNow(const QDateTime &now) { now_ = now; }
    void advanceMs(qint64 ms) { now_ = now_.addMSecs(ms); }
    void advanceSecs(qint64 secs) { now_ = now_.addSecs(secs); }

private:
    QDateTime now_;
};
