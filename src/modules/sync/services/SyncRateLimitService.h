#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

class PreferenceStore;
class QTimer;

// The one automatic rerun planned after a synchronisation run ended on a rate limit: 15 minutes
// later, kept in the preferences ("sync_rate_limit_retry_after" in ms since the epoch,
// "sync_rate_limit_is_waiting") so the countdown survives a restart, while the rerun itself
// lives only in this process.
//
// Lives on the UI thread, where its timer fires and the rerun starts; planning and cancelling
// may be called from the run's worker. Every planning first cancels the previous plan; a plan
// cancelled after its timer fired does not rerun. Preference failures are logged, never thrown.
class SyncRateLimitService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRetryDelay{900};
    static QString retryAfterKey() { return QStringLiteral("sync_rate_limit_retry_after"); }
    static QString isWaitingKey() { return QStringLiteral("sync_rate_limit_is_waiting"); }
    // The text a run ends with when it met a rate limit.
    static QString mensagemRetomadaAutomatica() {
        return QStringLiteral(
            "Muitas requisições. A sincronização será retomada automaticamente em 15 minutos.");
    }

    // The process-wide one, on the application's main thread.
    static SyncRateLimitService &instance();

    SyncRateLimitService(PreferenceStore &preferences, const Clock &clock,
                         std::chrono::milliseconds retryDelay = kRetryDelay, QObject *parent = nullptr);
    ~SyncRateLimitService() override;

    // Plans `retry` and always throws a RateLimitException with mensagemRetomadaAutomatica(),
    // retry time now plus 900 s.
    [[noreturn]] void handleRateLimit(std::function<void()> retry);
    // Plans `retry` (run on this object's thread) one retry delay from now; never throws.
    void scheduleAutoRetry(std::function<void()> retry);
    // Drops a planned rerun and its keys; never throws.
    void cancelScheduledRetry();
    // True while the keys say a rerun is planned and its time has not passed; a time that has
    // passed removes the keys. A missing "is waiting" key counts as false.
    bool hasScheduledRetry();
    // From now to the planned time; none when nothing is planned or the time has passed.
    std::optional<std::chrono::milliseconds> getTimeUntilRetry();

    // Whether this process holds a rerun that its timer will start (tests).
    bool hasPendingRerun() const;

private:
    void armTimer(quint64 plan);
    void stopTimer();
    void onTimeout();
    void clearKeys();

    PreferenceStore &preferences_;
    const Clock &clock_;
    std::chrono::milliseconds retryDelay_;
    QTimer *timer_;
    quint64 armedPlan_ = 0; // the plan the timer runs for (UI thread only)

    mutable std::mutex mutex_;
    quint64 plan_ = 0;            // grows at every planning and cancellation
    std::function<void()> retry_; // the pending rerun; empty once cancelled
};
