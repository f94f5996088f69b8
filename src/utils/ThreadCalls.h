#pragma once

#include <functional>

class QObject;
class QThreadPool;

// Runs `call` on the thread that owns `context` and waits for it: directly when already there,
// else queued to that thread's event loop while the calling worker waits. Used by work that
// runs on a worker but must touch objects of the user-interface thread (the application state).
// An exception thrown by `call` reaches the caller.
void callOnThreadOf(QObject *context, const std::function<void()> &call);

// The pool for work that waits on the user-interface thread (callOnThreadOf, a dialog) or on a
// server for long. Not the global pool: Qt's raster painting splits large fills over the global
// pool and waits for them, so a global pool filled with such work freezes painting, and
// deadlocks it while that work waits for the user-interface thread (one core: one thread).
QThreadPool &longWorkPool();
