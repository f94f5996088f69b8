/*
 * Supplies the machine's clock as one shared instance, created on first use.
 */
#include "platform/Clock.h"

namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

Clock &Clock::system() {
    static SystemClock clock;
    return clock;
}
