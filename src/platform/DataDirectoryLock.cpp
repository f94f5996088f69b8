#include "platform/DataDirectoryLock.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr std::chrono::milliseconds kRetry{100};

// QLockFile makes its file with the umask's mode; it names this process and computer.
void narrowTaken(const QString &path) {
    PrivateFiles::narrow(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
}

} // namespace

DataDirectoryLock::DataDirectoryLock(const QString &dataDirectory, const Clock &clock, Sleeper &sleeper)
    : path_(QDir(dataDirectory).filePath(fileName()))
    , lock_(path_)
    , clock_(clock)
    , sleeper_(sleeper) {
    // Held for as long as the application runs: age says nothing about staleness here. A lock
    // whose process is gone is still taken over (QLockFile checks the process).
    lock_.setStaleLockTime(0);
}

DataDirectoryLock::Outcome DataDirectoryLock::acquire(const Wait &wait) {
    // The first start makes the data folder here: the seller's alone.
    if (!PrivateFiles::makeFolder(QFileInfo(path_).absolutePath()))
        return Outcome::Unavailable;
    const QDateTime start = clock_.now();
    QLockFile restartMark(QDir(QFileInfo(path_).absolutePath()).filePath(restartMarkFileName()));
    restartMark.setStaleLockTime(0);
    // Whether the holder last read is the copy that restarted this one. A holder that cannot be
    // read (its file going away as it lets go) leaves the judgement as it was.
    bool restarterHolds = false;
    // Short steps of our own: QLockFile's own wait doubles its pauses up to seconds.
    while (!lock_.tryLock(0)) {
        if (lock_.error() != QLockFile::LockFailedError)
            return Outcome::Unavailable;
        // tryLock takes over the lock of a process that has ended, so the holder named runs.
        if (const std::optional<qint64> current = holder())
            restarterHolds = wait.restartedFrom && *current == *wait.restartedFrom;
        const std::chrono::milliseconds waited{start.msecsTo(clock_.now())};
        if (restarterHolds) {
            // Taken again while missing: a copy that starts looks at it by taking it for a moment.
            if (!restartMark.isLocked() && restartMark.tryLock(0))
                narrowTaken(restartMark.fileName());
            if (waited >= wait.restarter)
                return Outcome::RestarterStillHolds;
            sleeper_.sleepFor(std::min(kRetry, wait.restarter - waited));
            continue;
        }
        if (waited >= wait.closing)
            return Outcome::Held;
        sleeper_.sleepFor(std::min(kRetry, wait.closing - waited));
    }
    narrowTaken(path_);
    return Outcome::Taken;
}

DataDirectoryLock::Wait DataDirectoryLock::waitAtStart() {
    bool numero = false;
    const qint64 restartedFrom = qEnvironmentVariable(kRestartedFromVariable).toLongLong(&numero);
    qunsetenv(kRestartedFromVariable);
    return Wait{kWaitForClosingCopy,
                numero && restartedFrom > 0 ? std::optional(restartedFrom) : std::nullopt};
}

bool DataDirectoryLock::restartUnderWay(const QString &dataDirectory) {
    QLockFile mark(QDir(dataDirectory).filePath(restartMarkFileName()));
    mark.setStaleLockTime(0);
    // Taken only when no running copy holds it (QLockFile checks the process).
    if (mark.tryLock(0)) {
        mark.unlock();
        return false;
    }
    return mark.error() == QLockFile::LockFailedError;
}

std::optional<qint64> DataDirectoryLock::holder() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock_.getLockInfo(&pid, &host, &application) || pid <= 0)
        return std::nullopt;
    return pid;
}
