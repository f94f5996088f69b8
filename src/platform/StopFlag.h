#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// A request to stop a piece of long work (a synchronisation run) at its next safe point, shared
// by whoever asks (any thread) and the threads doing the work.
//
// The work's threads install the flag for themselves (Scope); what they call then answers it
// without being handed it: each ERP request checks it before it goes out, a request in flight
// gives its transfer up, a wait between attempts ends early. Where the work stops it throws
// Stopped.
class StopFlag {
public:
    // What ends the work where it stopped. Deliberately no std::exception: the handlers of
    // ordinary failures along the way (a record's, a page's) must not take it for one of theirs,
    // record it against a record or carry on with the next; it passes them all to the work's
    // top, which alone catches it. Database transactions and guards still end as on any unwind.
    struct Stopped {};

    void raise();
    bool raised() const { return raised_.load(std::memory_order_acquire); }
    // Waits for `duration`, or less when the flag is raised meanwhile; answers whether it is.
    bool waitFor(std::chrono::milliseconds duration) const;

    // The flag the calling thread's work answers to; none outside such work.
    static std::shared_ptr<const StopFlag> current();
    // Throws Stopped when the calling thread's flag is raised.
    static void throwIfRaised();

    // Installs a flag for the calling thread while it lives (the one before comes back after).
    class [[nodiscard]] Scope {
    public:
        explicit Scope(std::shared_ptr<const StopFlag> flag);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::shared_ptr<const StopFlag> previous_;
    };

private:
    std::atomic_bool raised_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
};
