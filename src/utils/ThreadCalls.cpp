/*
 * Runs a call on an object's thread while the caller waits, and shares one pool of four threads
 * for long work.
 */
#include "utils/ThreadCalls.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <exception>

void callOnThreadOf(QObject *context, const std::function<void()> &call) {
    // A blocking queued call to the current thread would deadlock, so it runs directly.
    if (!context || context->thread() == QThread::currentThread()) {
        call();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        context,
        [&call, &failure] {
            // An exception must not escape into Qt's event loop; it is kept and rethrown to the
            // caller.
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

QThreadPool &longWorkPool() {
    // Never destroyed: a worker may still be waiting on a server when the application ends.
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(4);
        return created;
    }();
    return *pool;
}
