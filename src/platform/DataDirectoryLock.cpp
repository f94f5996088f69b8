#include "platform/DataDirectoryLock.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr std::chrono::milliseconds kRetry{100};

} // namespace

DataDirectoryLock::DataDirectoryLock(const QString &dataDirectory, const Clock &clock, Sleeper &sleeper)
    : path_(QDir(dataDirectory).filePath(fileName()))
    , lock_(path_)
    , clock_(clock)
    , sleeper_(sleeper) {}

DataDirectoryLock::Outcome DataDirectoryLock::acquire(const Wait &wait) {
    // The first start makes the data folder here: the seller's alone.
    if (!PrivateFiles::makeFolder(QFileInfo(path_).absolutePath()))
        return Outcome::Unavailable;
    const QDateTime start = clock_.now();
    ProcessLockFile restartMark(QDir(QFileInfo(path_).absolutePath()).filePath(restartMarkFileName()));
    // Whether the holder last read is the copy that restarted this one. A holder that cannot be
    // read (its file going away as it lets go) leaves the judgement as it was.
    bool restarterHolds = false;
    // Short steps of our own, so that a copy closing is followed within a tenth of a second.
    for (;;) {
        const ProcessLockFile::Result result = lock_.tryLock();
        if (result == ProcessLockFile::Result::Taken)
            return Outcome::Taken;
        if (result == ProcessLockFile::Result::Unavailable)
            return Outcome::Unavailable;
        // Held, so by a running process: the one the file names, once it has written its name.
        if (const std::optional<qint64> current = holder())
            restarterHolds = wait.restartedFrom && *current == *wait.restartedFrom;
        const std::chrono::milliseconds waited{start.msecsTo(clock_.now())};
        if (restarterHolds) {
            // Taken again whenever it was let go or removed meanwhile.
            if (!restartMark.isLocked())
                restartMark.tryLock();
            if (waited >= wait.restarter)
                return Outcome::RestarterStillHolds;
            sleeper_.sleepFor(std::min(kRetry, wait.restarter - waited));
            continue;
        }
        if (waited >= wait.closing)
            return Outcome::Held;
        sleeper_.sleepFor(std::min(kRetry, wait.closing - waited));
    }
}

DataDirectoryLock::Wait DataDirectoryLock::waitAtStart() {
    bool numero = false;
    const qint64 restartedFrom = qEnvironmentVariable(kRestartedFromVariable).toLongLong(&numero);
    qunsetenv(kRestartedFromVariable);
    return Wait{kWaitForClosingCopy,
                numero && restartedFrom > 0 ? std::optional(restartedFrom) : std::nullopt};
}

bool DataDirectoryLock::restartUnderWay(const QString &dataDirectory) {
    return ProcessLockFile::isHeld(QDir(dataDirectory).filePath(restartMarkFileName()));
}

std::optional<qint64> DataDirectoryLock::holder() const {
    return ProcessLockFile::namedProcess(path_);
}
