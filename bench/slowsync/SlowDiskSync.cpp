// A disk whose every sync is slower by a fixed delay, as a laptop's is: preloaded into a benchmark,
// this library makes fsync and fdatasync sleep TARNELO_SLOW_SYNC_MS milliseconds (default 30)
// before the real call. Each thread's time in syncs (the delay and the real call) can be read
// with tarnelo_sync_wait_ns(), found with dlsym(RTLD_DEFAULT, ...) when the library is loaded.
//
//   LD_PRELOAD=build/bench/libtarnelo_slow_sync.so TARNELO_SLOW_SYNC_MS=30 \
//       build/bench/SaveDuringSyncBench 3 0.3

#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

thread_local long long waitedNs = 0;

long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

long long delayNs() {
    static const long long delay = [] {
        const char *ms = std::getenv("TARNELO_SLOW_SYNC_MS");
        return (ms ? std::atoll(ms) : 30) * 1000000LL;
    }();
    return delay;
}

using SyncCall = int (*)(int);

int slowed(SyncCall real, int fd) {
    const long long start = nowNs();
    const timespec delay{delayNs() / 1000000000LL, delayNs() % 1000000000LL};
    nanosleep(&delay, nullptr);
    const int rc = real(fd);
    waitedNs += nowNs() - start;
    return rc;
}

} // namespace

extern "C" {

int fsync(int fd) {
    static const auto real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fsync"));
    return slowed(real, fd);
}

int fdatasync(int fd) {
    static const auto real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fdatasync"));
    return slowed(real, fd);
}

long long tarnelo_sync_wait_ns() {
    return waitedNs;
}
}
