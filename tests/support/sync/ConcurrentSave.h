#pragma once

#include <functional>
#include <thread>

class Database;

// A user's save made from another thread at a moment a test chooses (typically inside a merge,
// between its read and its write). start() returns once the save is done, when the connection
// was free, or once it is known to wait for the connection, which a merge holding its
// transaction keeps until its commit; the save then lands after that commit. Joined at the end.
class ConcurrentSave {
public:
    explicit ConcurrentSave(Database &db)
        : db_(db) {}
    ~ConcurrentSave() { join(); }
    ConcurrentSave(const ConcurrentSave &) = delete;
    ConcurrentSave &operator=(const ConcurrentSave &) = delete;

    void start(std::function<void()> save);
    // Waits for the save to be done.
    void join();

private:
    Database &db_;
    std::thread thread_;
};
