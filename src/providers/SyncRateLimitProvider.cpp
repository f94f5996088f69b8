/*
 * Counts down to the automatic rerun planned in the retry service and keeps the flag for a partial
 * last run. initialize() or setWaitingForRetry() starts a timer, and each tick asks the service
 * for the time left instead of subtracting, so a late tick does not make the display drift. The
 * countdown ends by itself below one second, or early through cancelRetry(). After dispose() no
 * countdown can be started again.
 */
#include "providers/SyncRateLimitProvider.h"

#include "modules/sync/services/SyncRateLimitService.h"
#include "platform/PreferenceStore.h"
#include "providers/AppStateProvider.h"

#include <QDebug>
#include <QTimer>

using namespace std::chrono;

SyncRateLimitProvider::SyncRateLimitProvider(SyncRateLimitService &service, PreferenceStore &preferences,
                                             milliseconds tick, QObject *parent)
    : QObject(parent)
    , service_(service)
    , preferences_(preferences)
    , tickInterval_(tick) {}

SyncRateLimitProvider::SyncRateLimitProvider(QObject *parent)
    : SyncRateLimitProvider(SyncRateLimitService::instance(), PreferenceStore::instance(), seconds(1),
                            parent) {}

SyncRateLimitProvider::~SyncRateLimitProvider() = default;

void SyncRateLimitProvider::initialize() {
    if (service_.hasScheduledRetry())
        startCountdown();
    try {
        sincronizacaoParcialPendente_ = preferences_.getBool(parcialPendenteKey()).value_or(false);
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [RATE LIMIT] Estado da última sincronização não lido:"
                             << error.what();
    }
    emit changed();
}

void SyncRateLimitProvider::setWaitingForRetry() {
    startCountdown();
}

void SyncRateLimitProvider::cancelRetry() {
    service_.cancelScheduledRetry();
    stopCountdown();
    isWaitingForRetry_ = false;
    timeUntilRetry_.reset();
    emit changed();
}

QString SyncRateLimitProvider::formattedTimeUntilRetry() const {
    return formatTimeUntilRetry(timeUntilRetry_);
}

QString SyncRateLimitProvider::formatTimeUntilRetry(std::optional<milliseconds> remaining) {
    if (!remaining)
        return {};
    // The fraction is cut, not rounded: 845,900 ms gives 845 s, so 14 minutes and 845 - 840 = 5
    // seconds, shown as "14m 5s"; 59,999 ms shows "59s".
    const qint64 totalSeconds = duration_cast<seconds>(*remaining).count();
    const qint64 minutes = totalSeconds / 60;
    const qint64 secs = totalSeconds - 60 * minutes;
    if (minutes == 0)
        return QStringLiteral("%1s").arg(secs);
    return QStringLiteral("%1m %2s").arg(minutes).arg(secs);
}

void SyncRateLimitProvider::marcarSincronizacaoCompleta() {
    setParcialPendente(false);
}

void SyncRateLimitProvider::marcarSincronizacaoParcial() {
    setParcialPendente(true);
}

void SyncRateLimitProvider::dispose() {
    stopCountdown();
    disposed_ = true;
    // Cuts the signal's connections, so a later call may still emit but no listener connected
    // before this hears it.
    disconnect(this, &SyncRateLimitProvider::changed, nullptr, nullptr);
}

void SyncRateLimitProvider::cancelarAoSair(AppStateProvider &appState) {
    connect(&appState, &AppStateProvider::changed, this, [this, state = &appState] {
        // The state also signals seller and store choices; cancelling only without a user, and
        // only with something planned, spares the listeners a needless signal.
        if (!state->usuario() && (isWaitingForRetry_ || service_.hasPendingRerun()))
            cancelRetry();
    });
}

void SyncRateLimitProvider::startCountdown() {
    if (disposed_)
        return;
    isWaitingForRetry_ = true;
    emit changed();
    stopCountdown();
    countdown_ = new QTimer(this);
    connect(countdown_, &QTimer::timeout, this, &SyncRateLimitProvider::tick);
    countdown_->start(tickInterval_);
    // Read at once, or the display would show no time, or an old one, until the first tick.
    timeUntilRetry_ = service_.getTimeUntilRetry();
    emit changed();
}

void SyncRateLimitProvider::stopCountdown() {
    if (!countdown_)
        return;
    countdown_->stop();
    // Deleted later because tick() gets here from inside this timer's own timeout signal.
    countdown_->deleteLater();
    countdown_ = nullptr;
}

void SyncRateLimitProvider::tick() {
    const std::optional<milliseconds> remaining = service_.getTimeUntilRetry();
    if (!remaining || *remaining < seconds(1)) {
        isWaitingForRetry_ = false;
        timeUntilRetry_.reset();
        stopCountdown();
    } else {
        timeUntilRetry_ = remaining;
    }
    emit changed();
}

void SyncRateLimitProvider::setParcialPendente(bool pendente) {
    try {
        preferences_.setBool(parcialPendenteKey(), pendente);
        // Comes after the write, so the flag keeps its previous value when the write throws.
        sincronizacaoParcialPendente_ = pendente;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [RATE LIMIT] Estado da última sincronização não gravado:"
                             << error.what();
    }
    emit changed();
}
