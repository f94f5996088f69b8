#pragma once

#include <QTemporaryDir>

// Gives each test process its own empty data directory (the database, preferences and
// every other local file live there) and the application's identity.
class TestEnvironment {
public:
    // Headless platform and the sellers' time zone, before Qt starts.
    static void prepareProcess();

    TestEnvironment();
    ~TestEnvironment();

    QString dataDir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};
