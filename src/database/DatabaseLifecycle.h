#pragma once

#include <functional>

class Database;

// The three steps the open of the local database runs: create a new file, upgrade an older
// one, and the start-up pass that runs after every open. Tests swap them for stand-ins.
struct DatabaseLifecycle {
    static constexpr int kCurrentVersion = 53;

    std::function<void(Database &)> create;
    std::function<void(Database &, int oldVersion, int newVersion)> upgrade;
    std::function<void(Database &)> startupPass;

    static DatabaseLifecycle standard();
};
