#include "utils/ThreadCalls.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>

void callOnThreadOf(QObject *context, const std::function<void()> &call) {
    if (!context || context->thread() == QThread::currentThread()) {
        call();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        context,
        [&call, &failure] {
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
