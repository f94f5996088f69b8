#pragma once

#include "models/SyncProgressDirection.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// What a synchronisation run is started with.
struct SyncRunArgs {
    std::optional<qint64> idPessoa{};     // ERP person id of the seller whose orders are synchronised
    bool cancelarRetry = true;            // a run the user started (the automatic retry passes false)
    std::optional<QString> nomeUsuario{}; // sent with every uploaded record
};

// One progress report: the step's label, its number (1 to 22), the total (22) and direction.
struct SyncProgress {
    QString label;
    int step = 0;
    int total = 0;
    SyncProgressDirection direction = SyncProgressDirection::download;

    bool operator==(const SyncProgress &) const = default;
};

using SyncProgressHandler = std::function<void(const SyncProgress &)>;

// The counters of a run, in the order the steps produce them (not sorted by name).
class SyncCounters {
public:
    // Sets the counter, appending it when new.
    void set(const QString &key, int value);
    // 0 for a counter never set.
    int value(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;
    const QList<std::pair<QString, int>> &items() const { return items_; }

private:
    QList<std::pair<QString, int>> items_;
};

// A run that completed.
struct SyncResult {
    bool sucesso = true;
    QString mensagem;
    SyncCounters detalhes;
};

// How a run started on a worker ended: its result, or the error that ended it
// (RateLimitException, DrevantReauthRequiredException, AppUpdateRequiredException, PlainError,
// or whatever a step let escape). Rethrow the error to tell the kinds apart.
struct SyncOutcome {
    std::optional<SyncResult> result{};
    std::exception_ptr error{};
};

using SyncFinishedHandler = std::function<void(const SyncOutcome &)>;
