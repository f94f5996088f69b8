#pragma once

#include "modules/sync/models/SyncRun.h"
#include "modules/sync/services/SyncOperations.h"

#include <QList>
#include <QSet>
#include <QStringList>

// One step of a run under way: where its counts go and what later steps take from earlier
// ones.
struct SyncStepRun {
    const SyncStepContext &context;
    const SyncOperations &ops;
    // Reports the step (its label and number) with a direction; for steps that report parts.
    std::function<void(SyncProgressDirection)> report;
    // The context of one part of the step, for steps whose parts the run's message names on
    // their own ("Cancelamentos de pedidos" rather than the whole "Pedidos").
    std::function<SyncStepContext(const QString &nome)> parte;
    // The counts this step sets; copied into the result in the order of SyncStep::counters.
    QMap<QString, int> values{};
    // Carried from step 5 to step 22.
    QSet<qint64> *idPessoasModificados = nullptr;
    // Counters of earlier steps (step 5 adds step 4's uploads).
    const SyncCounters *earlier = nullptr;
};

// A row of the run's step table.
struct SyncStep {
    QString label;
    QString nome; // how the run's message names the step when it stopped early ("Estoque")
    SyncProgressDirection direction;
    QStringList counters; // added to the result in this order; one not set counts 0
    // A step with one operation and one counter...
    SyncOperations::Count SyncOperations::*operation = nullptr;
    // ...or one with more to do (several operations, derived counters, its own reports).
    void (*run)(SyncStepRun &) = nullptr;
    bool reportsItself = false; // the runner does not report it before it starts
};

// A step operation's count; marks the step incomplete, and adds the records the server refused,
// as the answer says.
int syncStepCount(const SyncOperations::Count &operation, const SyncStepContext &context);

// The 22 steps in their order.
const QList<SyncStep> &syncSteps();
