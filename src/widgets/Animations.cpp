/*
 * Holds one process-wide atomic flag; while it is off, duration() turns any length into 0.
 */
#include "widgets/Animations.h"

#include <atomic>

namespace {
std::atomic<bool> ligadas{true};
}

bool Animations::enabled() {
    return ligadas.load();
}

void Animations::setEnabled(bool enabled) {
    ligadas.store(enabled);
}

int Animations::duration(int ms) {
    return enabled() ? ms : 0;
}
