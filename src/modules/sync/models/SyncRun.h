#pragma once

#include "models/RegistroRecusado.h"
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

// What a step operation answers: how many records it counted, whether it reached the end of
// what it reads or sends (a download that stopped before its last page, an upload whose request
// failed on the way: what it did not carry is still missing on one side, and the run must say
// so), and how many records the server refused (they wait, with the server's reason, for a
// correction).
struct SyncCount {
    SyncCount(int count = 0, bool complete = true,
              int recusados = 0) // NOLINT: a plain count is a complete one
        : count(count)
        , complete(complete)
        , recusados(recusados) {}

    int count;
    bool complete;
    int recusados;
    // The records left waiting that the seller knows by name, each with what the seller can do:
    // refused by the server (with its words; links are counted only), kept back here (not
    // counted as refused), or waiting for the ERP. The run's result carries them to the screen.
    QList<RegistroRecusado> recusas{};
};

// A run that went through all its steps. sucesso is false when some of them stopped early
// (`incompletos` names them), the server refused records (`recusados`: how many, per step or
// part of a step, in the order they came) or records wait for anything but the ERP; `mensagem`
// says so, in short. Only a run with `incompletos` is not a completed one (it records no
// completion); the others completed, clean or not: the records they leave wait for the seller or
// the office, not for another run. One whose records only wait for the ERP is clean, and its
// message names the wait.
struct SyncResult {
    bool sucesso = true;
    QString mensagem;
    SyncCounters detalhes;
    QStringList incompletos{};
    QList<std::pair<QString, int>> recusados{};
    // The records left waiting by name, in the order they came (some refusals have none): the
    // home screen's notice lists them, with what to do about each.
    QList<RegistroRecusado> recusas{};
};

// How a run started on a worker ended: its result, or the error that ended it
// (RateLimitException, DrevantReauthRequiredException, AppUpdateRequiredException, PlainError,
// or whatever a step let escape). Rethrow the error to tell the kinds apart.
struct SyncOutcome {
    std::optional<SyncResult> result{};
    std::exception_ptr error{};
};

using SyncFinishedHandler = std::function<void(const SyncOutcome &)>;
