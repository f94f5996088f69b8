/*
 * Forwards starts and stops to one SyncService that it owns, so admission, threads and delivery
 * follow that service's rules.
 */
#include "modules/sync/services/SyncServiceRunner.h"

#include "modules/sync/services/SyncService.h"

SyncServiceRunner::SyncServiceRunner()
    : service_(std::make_unique<SyncService>()) {}

SyncServiceRunner::SyncServiceRunner(std::unique_ptr<SyncService> service)
    : service_(std::move(service)) {}

// Defined here, where SyncService is a complete type, as unique_ptr needs to delete it.
SyncServiceRunner::~SyncServiceRunner() = default;

bool SyncServiceRunner::iniciar(const SyncRunArgs &args, QObject *receiver, SyncProgressHandler onProgress,
                                SyncFinishedHandler onFinished) {
    return service_->iniciar(args, receiver, std::move(onProgress), std::move(onFinished));
}

bool SyncServiceRunner::parar() {
    return service_->parar();
}
