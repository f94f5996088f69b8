#pragma once

#include "models/SyncProgressDirection.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// What a step operation answers: how many records it counted, and whether it reached the end
// of what it reads (a download that stopped before its last page is incomplete: what it did not
// read is still missing locally, and the run must say so).
struct SyncCount {
    SyncCount(int count = 0, bool complete = true) // NOLINT: a plain count is a complete one
        : count(count)
        , complete(complete) {}

    int count;
    bool complete;
};

// A run that went through all its steps. sucesso is false when some of them stopped early
// (`incompletos` names them, `mensagem` says so): such a run is not a completed one.
struct SyncResult {
    bool sucesso = true;
    QString mensagem;
    SyncCounters detalhes;
    QStringList incompletos{};
};

// How a run started on a worker ended: its result, or the error that ended it
// (RateLimitException, DrevantReauthRequiredException, AppUpdateRequiredException, PlainError,
// or whatever a step let escape). Rethrow the error to tell the kinds apart.
struct SyncOutcome {
    std::optional<SyncResult> result{};
    std::exception_ptr error{};
};

using SyncFinishedHandler = std::function<void(const SyncOutcome &)>;
