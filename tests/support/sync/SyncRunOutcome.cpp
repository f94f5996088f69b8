/*
 * Runs one synchronisation to its end on the calling thread, with a service built for that run
 * from the rig's parts and the shared database. One function passes the result and its exceptions
 * through; the other wraps it and turns each ending into text.
 */
#include "support/sync/SyncRunOutcome.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/RateLimitException.h"
#include "support/erp/ErpClientRig.h"

SyncResult syncRunResult(ErpClientRig &rig, SyncRateLimitService &rateLimit, const SyncOperations &ops,
                         const SyncRunArgs &args) {
    SyncService service(SyncService::Services{DatabaseHelper::instance(), rig.api, rig.auth, rateLimit,
                                              rig.clock, [] { return false; },
                                              [] { return PivraManagedAppUpdateDecision{}; }, ops});
    return service.sincronizar(args, {});
}

// Handlers are tried from the top, so std::exception stays last and takes what the two named types
// leave.
QString syncRunOutcome(ErpClientRig &rig, SyncRateLimitService &rateLimit, const SyncOperations &ops) {
    try {
        const SyncResult result = syncRunResult(rig, rateLimit, ops);
        return result.sucesso ? QString() : result.mensagem;
    } catch (const RateLimitException &e) {
        return e.mensagem();
    } catch (const DrevantReauthRequiredException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}
