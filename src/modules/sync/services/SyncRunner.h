#pragma once

#include "modules/sync/models/SyncRun.h"

class QObject;

// How a screen starts a synchronisation run without knowing how it is done: the application
// runs SyncService on a worker, tests script the reports and the end.
class SyncRunner {
public:
    virtual ~SyncRunner() = default;

    // Starts a run and returns at once; false when a run is already under way (nothing
    // started). Progress and the end reach `receiver`'s thread, and never a receiver that is
    // gone.
    virtual bool iniciar(const SyncRunArgs &args, QObject *receiver, SyncProgressHandler onProgress,
                         SyncFinishedHandler onFinished) = 0;
    // Asks the run under way, if any, to stop at its next safe point and returns at once, with
    // whether there was one; the run still ends as usual, incomplete.
    virtual bool parar() = 0;
};
