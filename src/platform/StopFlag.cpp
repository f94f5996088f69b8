/*
 * Holds a flag that goes up once and wakes its waiters, with a per-thread pointer through which
 * code finds the flag its Scope installed.
 */
#include "platform/StopFlag.h"

#include <utility>

namespace {

thread_local std::shared_ptr<const StopFlag> threadFlag;

} // namespace

void StopFlag::raise() {
    {
        // Storing under the mutex keeps a raise from slipping between waitFor's check and its
        // sleep, where the notification would be lost.
        std::lock_guard lock(mutex_);
        raised_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
}

bool StopFlag::waitFor(std::chrono::milliseconds duration) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, duration, [this] { return raised(); });
}

std::shared_ptr<const StopFlag> StopFlag::current() {
    return threadFlag;
}

void StopFlag::throwIfRaised() {
    if (threadFlag && threadFlag->raised())
        throw Stopped{};
}

StopFlag::Scope::Scope(std::shared_ptr<const StopFlag> flag)
    : previous_(std::exchange(threadFlag, std::move(flag))) {}

StopFlag::Scope::~Scope() {
    threadFlag = std::move(previous_);
}
