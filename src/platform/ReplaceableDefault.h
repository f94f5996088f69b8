#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// The implementation behind a process-wide default (the preference store, the secret store, the
// HTTP client). Services keep the reference that instance() gave them for their whole life, so
// instance() hands out one forwarder for good and the implementation behind it may be swapped:
// a replaced one stays alive until the calls already using it return.
template <typename T> class ReplaceableDefault {
public:
    explicit ReplaceableDefault(std::function<std::shared_ptr<T>()> makeStandard)
        : makeStandard_(std::move(makeStandard)) {}

    // The installed implementation; the standard one is made on first use after a reset.
    std::shared_ptr<T> get() {
        std::lock_guard lock(mutex_);
        if (!current_)
            current_ = makeStandard_();
        return current_;
    }

    // nullptr goes back to the standard implementation, made anew on its next use.
    void set(std::shared_ptr<T> replacement) {
        std::shared_ptr<T> replaced; // released after the lock: its end may use the default again
        std::lock_guard lock(mutex_);
        replaced = std::exchange(current_, std::move(replacement));
    }

private:
    std::function<std::shared_ptr<T>()> makeStandard_;
    std::mutex mutex_;
    std::shared_ptr<T> current_;
};
