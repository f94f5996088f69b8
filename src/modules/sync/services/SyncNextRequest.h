#pragma once

#include "platform/StopFlag.h"
#include "services/DrevantApiService.h"

#include <QJsonObject>

#include <any>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The next request of a download, made on a worker thread while the caller writes what the
// previous one brought: the overlap hides the time the server takes to answer. One request at a
// time; one worker serves them all, so they reuse one connection.
//
// While it lives the API's address is pinned (DrevantApiService::PinnedAddress, so make it
// outside any transaction): a request on the worker then reads nothing from the database, whose
// lock the caller's transaction holds. Only a token renewal on the worker still waits for it.
//
// The caller must not use the API itself while a request is in flight (two renewals of one
// refresh token at once would end the session).
//
// The worker answers to the stop flag of the thread that made the object (StopFlag): a run asked
// to stop gives up the request on its way there too.
class SyncNextRequest {
public:
    explicit SyncNextRequest(DrevantApiService &api);
    // Waits for the request under way, if any, and drops its answer (one not begun yet is not
    // sent): nothing outlives the object.
    ~SyncNextRequest();
    SyncNextRequest(const SyncNextRequest &) = delete;
    SyncNextRequest &operator=(const SyncNextRequest &) = delete;

    // Starts request on the worker; the one before must have been taken or dropped.
    void start(std::function<QJsonObject()> request);
    bool pending() const { return pending_; }
    // Waits for the request started last: its answer, or its failure thrown here.
    QJsonObject take();
    // Waits for the request in flight, if any, and drops it.
    void drop();
    // Hands over what the caller is done with (a page it has written), to be freed on the worker
    // once the request under way is answered. A parsed page is a tree of many small blocks that
    // the worker's parse allocated; freed by the caller they cost the writer's time, the
    // download's own, and contend for the allocator's lock with the next page's parse. Freed here
    // at once when no request has started yet. Pass the last reference the caller holds.
    void release(std::any spent);

private:
    void work();

    const DrevantApiService::PinnedAddress pin_;
    const std::shared_ptr<const StopFlag> stop_;
    bool pending_ = false; // started and neither taken nor dropped (the caller's thread only)

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<QJsonObject()> request_; // waiting for the worker
    bool done_ = false;
    bool stopping_ = false;
    QJsonObject answer_;
    std::exception_ptr failure_;
    std::vector<std::any> spent_; // waiting for the worker to free it
    std::thread worker_;          // started with the first request
};
