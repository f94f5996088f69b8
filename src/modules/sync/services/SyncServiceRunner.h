#pragma once

#include "modules/sync/services/SyncRunner.h"

#include <memory>

class SyncService;

// The application's runs: one SyncService of its own, on a worker.
class SyncServiceRunner : public SyncRunner {
public:
    SyncServiceRunner();
    explicit SyncServiceRunner(std::unique_ptr<SyncService> service);
    // Stops a run of its service under way on a worker and waits for it to end.
    ~SyncServiceRunner() override;

    bool iniciar(const SyncRunArgs &args, QObject *receiver, SyncProgressHandler onProgress,
                 SyncFinishedHandler onFinished) override;
    bool parar() override;

private:
    std::unique_ptr<SyncService> service_;
};
