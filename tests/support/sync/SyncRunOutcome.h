#pragma once

#include "modules/sync/models/SyncRun.h"
#include "modules/sync/services/SyncOperations.h"

#include <QString>

class ErpClientRig;
class SyncRateLimitService;

// One blocking synchronisation run against the rig's fake ERP server with the given step
// operations (no automatic login, no update required). Returns what ended the run: the
// rate-limit message, another error's text, the message of a run whose steps stopped early
// ("Sincronização incompleta: ..."), or an empty text when the run completed.
QString syncRunOutcome(ErpClientRig &rig, SyncRateLimitService &rateLimit, const SyncOperations &ops);

// The same run, its result as the service gives it (errors are thrown on).
SyncResult syncRunResult(ErpClientRig &rig, SyncRateLimitService &rateLimit, const SyncOperations &ops,
                         const SyncRunArgs &args = {});

// The standard operations of the steps named, every other step left out of the run.
template <typename... Passo> SyncOperations syncOnly(Passo SyncOperations::*...passos) {
    const SyncOperations standard = SyncOperations::standard();
    SyncOperations ops;
    ((ops.*passos = standard.*passos), ...);
    return ops;
}
