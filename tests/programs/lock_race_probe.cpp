// Started in pairs by the data directory lock test: waits for a line on its input, so that the two
// of a pair try at the same moment, then takes the lock of a data directory as the application
// does at its start and says "taken" or "refused" on its output. A copy that took it holds it
// until its input closes.
//
//   lock_race_probe DATA_DIR WAIT_MS
#include "platform/DataDirectoryLock.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    DataDirectoryLock lock(args.at(0));
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    const DataDirectoryLock::Outcome outcome =
        lock.acquire(std::chrono::milliseconds(args.at(1).toLongLong()));
    const bool taken = outcome == DataDirectoryLock::Outcome::Taken;
    std::printf(taken ? "taken\n" : "refused\n");
    std::fflush(stdout);
    while (taken && std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}
