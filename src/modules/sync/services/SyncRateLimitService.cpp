/*
 * Holds at most one planned rerun, split between the preferences (time and waiting flag) and
 * memory (the callback and a plan number). Planning cancels the old plan, saves the keys, takes a
 * new number and arms the timer on the object's own thread; the timeout runs the callback only if
 * its number is still current. The mutex guards the callback and the number, which the worker and
 * the UI thread share, while the timer and armedPlan_ are touched on the object's thread alone.
 */
#include "modules/sync/services/SyncRateLimitService.h"

#include "platform/PreferenceStore.h"
#include "shared/errors/RateLimitException.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QTimer>

SyncRateLimitService &SyncRateLimitService::instance() {
    // Created once, even if threads race for it, and never deleted. The first call may come from a
    // worker, so the object is moved to the application's thread; the timer goes along because it
    // is a child.
    static SyncRateLimitService *service = [] {
        auto *created = new SyncRateLimitService(PreferenceStore::instance(), Clock::system());
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *service;
}

SyncRateLimitService::SyncRateLimitService(PreferenceStore &preferences, const Clock &clock,
                                           std::chrono::milliseconds retryDelay, QObject *parent)
    : QObject(parent)
    , preferences_(preferences)
    , clock_(clock)
    , retryDelay_(retryDelay)
    , timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SyncRateLimitService::onTimeout);
}

SyncRateLimitService::~SyncRateLimitService() = default;

void SyncRateLimitService::handleRateLimit(std::function<void()> retry) {
    // Planned before throwing, so the rerun is in place when the run unwinds.
    scheduleAutoRetry(std::move(retry));
    throw RateLimitException(mensagemRetomadaAutomatica(),
                             clock_.now().addSecs(RateLimitException::kRetryAfterSeconds));
}

void SyncRateLimitService::scheduleAutoRetry(std::function<void()> retry) {
    // Must come first: it removes the keys, and would erase the new ones if called after they are
    // saved.
    cancelScheduledRetry();
    const QDateTime planned = clock_.now().addMSecs(retryDelay_.count());
    // If saving fails, only the stored countdown is lost; the rerun is still planned below.
    try {
        preferences_.setInt(retryAfterKey(), planned.toMSecsSinceEpoch());
        preferences_.setBool(isWaitingKey(), true);
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [RATE LIMIT] scheduleAutoRetry: preferências não gravadas:"
                             << error.what();
    }
    quint64 plan = 0;
    {
        std::lock_guard lock(mutex_);
        plan = ++plan_;
        retry_ = std::move(retry);
    }
    // A QTimer may only be started and stopped from its own thread. Calls queued by one worker run
    // in posting order, so the stop from the cancellation precedes this start.
    if (QThread::currentThread() == thread())
        armTimer(plan);
    else
        QMetaObject::invokeMethod(
            this, [this, plan] { armTimer(plan); }, Qt::QueuedConnection);
    qDebug().noquote() << "⏳ [RATE LIMIT] Nova sincronização automática em" << retryDelay_.count() / 1000
                       << "s";
}

void SyncRateLimitService::cancelScheduledRetry() {
    {
        std::lock_guard lock(mutex_);
        // Takes effect at once, even while an armTimer or stopTimer call is still queued.
        ++plan_;
        retry_ = nullptr;
    }
    if (QThread::currentThread() == thread())
        stopTimer();
    else
        QMetaObject::invokeMethod(
            this, [this] { stopTimer(); }, Qt::QueuedConnection);
    clearKeys();
}

bool SyncRateLimitService::hasScheduledRetry() {
    try {
        const std::optional<qint64> retryAfter = preferences_.getInt(retryAfterKey());
        if (!retryAfter || !preferences_.getBool(isWaitingKey()).value_or(false))
            return false;
        // Strictly later: at exactly the planned millisecond the rerun still counts as planned,
        // and getTimeUntilRetry answers 0.
        if (clock_.now().toMSecsSinceEpoch() > *retryAfter) {
            clearKeys();
            return false;
        }
        return true;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [RATE LIMIT] hasScheduledRetry:" << error.what();
        return false;
    }
}

std::optional<std::chrono::milliseconds> SyncRateLimitService::getTimeUntilRetry() {
    try {
        const std::optional<qint64> retryAfter = preferences_.getInt(retryAfterKey());
        const qint64 now = clock_.now().toMSecsSinceEpoch();
        if (!retryAfter || now > *retryAfter)
            return std::nullopt;
        return std::chrono::milliseconds(*retryAfter - now);
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [RATE LIMIT] getTimeUntilRetry:" << error.what();
        return std::nullopt;
    }
}

bool SyncRateLimitService::hasPendingRerun() const {
    std::lock_guard lock(mutex_);
    return bool(retry_);
}

void SyncRateLimitService::armTimer(quint64 plan) {
    {
        std::lock_guard lock(mutex_);
        // For example, plan 6 is queued and a cancellation raises plan_ to 7; 6 no longer matches
        // and the timer stays off.
        if (plan != plan_) // cancelled or replaced before the timer could be armed
            return;
    }
    armedPlan_ = plan;
    timer_->start(retryDelay_);
}

void SyncRateLimitService::stopTimer() {
    timer_->stop();
    // Zero matches no plan, since numbering starts at 1.
    armedPlan_ = 0;
}

void SyncRateLimitService::onTimeout() {
    std::function<void()> retry;
    {
        std::lock_guard lock(mutex_);
        // A worker's cancellation raises plan_ immediately but only queues the stop, so the timer
        // can still fire in between.
        if (armedPlan_ != plan_ || !retry_)
            return;
        // Taken out under the lock but called after it is released: the rerun may plan again,
        // which locks the same non-recursive mutex.
        retry = std::move(retry_);
        retry_ = nullptr;
    }
    // Cleared before the rerun starts, so keys saved by a new plan made during it survive.
    clearKeys();
    qDebug().noquote() << "🔄 [RATE LIMIT] Retomando a sincronização automaticamente";
    try {
        retry();
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [RATE LIMIT] A sincronização automática falhou:" << error.what();
    }
}

void SyncRateLimitService::clearKeys() {
    try {
        preferences_.remove(retryAfterKey());
        preferences_.remove(isWaitingKey());
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [RATE LIMIT] Preferências não removidas:" << error.what();
    }
}
