/*
 * Blocks the calling thread for the given time: on the stop flag installed for it, which can cut
 * the wait short, else in a plain sleep.
 */
#include "platform/Sleeper.h"

#include "platform/StopFlag.h"

#include <thread>

namespace {

class SystemSleeper : public Sleeper {
public:
    void sleepFor(std::chrono::milliseconds duration) override {
        if (const std::shared_ptr<const StopFlag> stop = StopFlag::current())
            stop->waitFor(duration);
        else
            std::this_thread::sleep_for(duration);
    }
};

} // namespace

Sleeper &Sleeper::system() {
    static SystemSleeper sleeper;
    return sleeper;
}
