#pragma once

#include <functional>

class QObject;

// Runs `call` on the thread that owns `context` and waits for it: directly when already there,
// else queued to that thread's event loop while the calling worker waits. Used by work that
// runs on a worker but must touch objects of the user-interface thread (the application state).
// An exception thrown by `call` reaches the caller.
void callOnThreadOf(QObject *context, const std::function<void()> &call);
