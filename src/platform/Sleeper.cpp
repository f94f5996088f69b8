#include "platform/Sleeper.h"

#include <thread>

namespace {

class SystemSleeper : public Sleeper {
public:
    void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

Sleeper &Sleeper::system() {
    static SystemSleeper sleeper;
    return sleeper;
}
