#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class AppStateProvider;
class PreferenceStore;
class QTimer;
class SyncRateLimitService;

// What the home screen shows about the automatic rerun after a rate limit: a countdown to it
// and whether the last run finished ("sync_parcial_pendente"). One for the whole application,
// made by the root; `changed()` after every change.
//
// The countdown learns of a plan only through initialize() and setWaitingForRetry(). After a
// restart the stored plan is counted down, but no rerun follows: the rerun lives only in the
// process that planned it.
class SyncRateLimitProvider : public QObject {
    Q_OBJECT
public:
    static QString parcialPendenteKey() { return QStringLiteral("sync_parcial_pendente"); }

    SyncRateLimitProvider(SyncRateLimitService &service, PreferenceStore &preferences,
                          std::chrono::milliseconds tick = std::chrono::seconds(1),
                          QObject *parent = nullptr);
    // The process-wide retry service and preference store.
    explicit SyncRateLimitProvider(QObject *parent = nullptr);
    ~SyncRateLimitProvider() override;

    bool isWaitingForRetry() const { return isWaitingForRetry_; }
    std::optional<std::chrono::milliseconds> timeUntilRetry() const { return timeUntilRetry_; }
    bool sincronizacaoParcialPendente() const { return sincronizacaoParcialPendente_; }

    // Starts the countdown when a rerun is planned, then loads the last-run flag. Calling it
    // again restarts the countdown cleanly.
    void initialize();
    void setWaitingForRetry();
    // Cancels the planned rerun and stops the countdown.
    void cancelRetry();
    // "14m 5s", "59s"; empty without a countdown.
    QString formattedTimeUntilRetry() const;
    static QString formatTimeUntilRetry(std::optional<std::chrono::milliseconds> remaining);

    void marcarSincronizacaoCompleta();
    void marcarSincronizacaoParcial();
    // Stops the countdown; no further change is signalled.
    void dispose();

    // Logging out (no user left) cancels the planned rerun: it must not run for nobody.
    void cancelarAoSair(AppStateProvider &appState);

signals:
    void changed();

private:
    void startCountdown();
    void stopCountdown();
    void tick();
    void setParcialPendente(bool pendente);

    SyncRateLimitService &service_;
    PreferenceStore &preferences_;
    std::chrono::milliseconds tickInterval_;
    QTimer *countdown_ = nullptr;
    bool isWaitingForRetry_ = false;
    std::optional<std::chrono::milliseconds> timeUntilRetry_;
    bool sincronizacaoParcialPendente_ = false;
    bool disposed_ = false;
};
