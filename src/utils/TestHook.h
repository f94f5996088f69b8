#pragma once

#include <QMutex>

#include <functional>
#include <utility>

// A point in a long operation where a test steps in, for example to land a user's save between
// a merge's read and its write. Empty in the application; set and called from any thread.
template <typename... Args> class TestHook {
public:
    void set(std::function<void(Args...)> fn) {
        QMutexLocker lock(&mutex_);
        fn_ = std::move(fn);
    }
    void operator()(Args... args) const {
        std::function<void(Args...)> fn;
        {
            QMutexLocker lock(&mutex_);
            fn = fn_;
        }
        if (fn)
            fn(args...);
    }

private:
    mutable QMutex mutex_;
    std::function<void(Args...)> fn_;
};
