/*
 * Passes requests from the owning thread to a single worker and brings back the answer or the
 * exception. The slots shared by the two threads are guarded by one mutex, and one condition
 * variable signals changes in both directions. The owner alternates start with take or drop, and
 * may hand over spent data at any point between them.
 */
#include "modules/sync/services/SyncNextRequest.h"

#include <stdexcept>
#include <utility>

SyncNextRequest::SyncNextRequest(DrevantApiService &api)
    : pin_(api)
    , stop_(StopFlag::current()) {}

SyncNextRequest::~SyncNextRequest() {
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join(); // after the request under way, if any
}

void SyncNextRequest::start(std::function<QJsonObject()> request) {
    // An answer left untaken would otherwise set done_ and be mistaken for the new request's.
    drop();
    if (!worker_.joinable())
        worker_ = std::thread([this] { work(); });
    {
        std::lock_guard lock(mutex_);
        request_ = std::move(request);
        done_ = false;
    }
    pending_ = true;
    changed_.notify_all();
}

QJsonObject SyncNextRequest::take() {
    if (!pending_)
        throw std::logic_error("SyncNextRequest::take sem pedido em andamento");
    // Cleared before waiting, so that a failure rethrown below still leaves the object ready for
    // another start.
    pending_ = false;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    done_ = false;
    const std::exception_ptr failure = std::exchange(failure_, nullptr);
    QJsonObject answer = std::exchange(answer_, QJsonObject());
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
    return answer;
}

void SyncNextRequest::drop() {
    if (!pending_)
        return;
    try {
        take();
    } catch (...) {
        // dropped with its answer
    }
}

void SyncNextRequest::release(std::any spent) {
    if (!worker_.joinable())
        return; // freed here
    {
        std::lock_guard lock(mutex_);
        spent_.push_back(std::move(spent));
    }
    changed_.notify_all();
}

void SyncNextRequest::work() {
    const StopFlag::Scope stop(stop_);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || request_ || !spent_.empty(); });
        if (stopping_)
            return; // a request not begun yet is not sent at all
        // Requests go before freeing: with both waiting, the worker skips this branch and frees on
        // a later turn.
        if (!request_) {
            // Freed after any request: the caller waits for answers, not for this.
            std::vector<std::any> spent = std::exchange(spent_, {});
            lock.unlock();
            spent.clear();
            lock.lock();
            continue;
        }
        const std::function<QJsonObject()> request = std::exchange(request_, nullptr);
        // The lock is not held during the request, so the owner can call release meanwhile.
        lock.unlock();
        QJsonObject answer;
        std::exception_ptr failure;
        try {
            answer = request();
        } catch (...) {
            // An exception leaving the thread's function would terminate the program; it is kept
            // for take to rethrow.
            failure = std::current_exception();
        }
        lock.lock();
        answer_ = std::move(answer);
        failure_ = failure;
        done_ = true;
        changed_.notify_all();
    }
}
