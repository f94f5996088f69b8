#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// What a piece of work on a worker thread gave: its value, or the exception it threw.
struct WorkerVoid {};
template <typename T> struct WorkerOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool ok() const { return !error; }
};

namespace worker {

// Runs `work` on `pool` and hands its outcome to `done` on the thread of `owner`, but only
// while `owner` lives: a screen closed meanwhile hears nothing, while the work itself (a write
// already started) still runs to its end. Work that returns nothing gives a WorkerVoid.
template <typename Work, typename Done>
void run(QObject *owner, Work work, Done done, QThreadPool *pool = QThreadPool::globalInstance()) {
    using Raw = std::invoke_result_t<Work &>;
    using T = std::conditional_t<std::is_void_v<Raw>, WorkerVoid, Raw>;
    auto *watcher = new QFutureWatcher<WorkerOutcome<T>>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)]() mutable {
                         WorkerOutcome<T> outcome = watcher->result();
                         watcher->deleteLater();
                         done(std::move(outcome));
                     });
    watcher->setFuture(QtConcurrent::run(pool, [work = std::move(work)]() mutable {
        WorkerOutcome<T> outcome;
        try {
            if constexpr (std::is_void_v<Raw>) {
                work();
                outcome.value = WorkerVoid{};
            } else {
                outcome.value = work();
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    }));
}

} // namespace worker

namespace worker {

// Where a screen sends its database reads: `work` runs off the user-interface thread and `done`
// runs on the thread of `owner` afterwards, only while `owner` lives. The work keeps its own
// outcome (value or error) for `done` to read. Screens take one so that tests can hold answers
// back and release them in any order.
using Executor = std::function<void(QObject *owner, std::function<void()> work, std::function<void()> done)>;

// The worker pool, through run().
inline Executor defaultExecutor() {
    return [](QObject *owner, std::function<void()> work, std::function<void()> done) {
        run(owner, std::move(work), [done = std::move(done)](WorkerOutcome<WorkerVoid>) { done(); });
    };
}

} // namespace worker
