#include "platform/DataDirectoryLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr qint64 kRetryMs = 100;
// A copy that is closing (its window gone, a last write ending) lets go well within this.
constexpr std::chrono::milliseconds kWaitForClosingCopy{2000};
// A restarted copy starts while the one that restarted it is still closing.
constexpr std::chrono::milliseconds kWaitAfterRestart{30000};

} // namespace

DataDirectoryLock::DataDirectoryLock(const QString &dataDirectory)
    : path_(QDir(dataDirectory).filePath(fileName()))
    , lock_(path_) {
    // Held for as long as the application runs: age says nothing about staleness here. A lock
    // whose process is gone is still taken over (QLockFile checks the process).
    lock_.setStaleLockTime(0);
}

DataDirectoryLock::Outcome DataDirectoryLock::acquire(std::chrono::milliseconds wait) {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return Outcome::Unavailable;
    const QDeadlineTimer deadline(qint64(wait.count()));
    // Short steps of our own: QLockFile's own wait doubles its pauses up to seconds.
    while (!lock_.tryLock(0)) {
        if (lock_.error() != QLockFile::LockFailedError)
            return Outcome::Unavailable;
        if (deadline.hasExpired())
            return Outcome::Held;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kRetryMs, deadline.remainingTime())));
    }
    return Outcome::Taken;
}

std::chrono::milliseconds DataDirectoryLock::waitAtStart() const {
    const bool restarted = qEnvironmentVariableIsSet(kRestartedFromVariable);
    bool numero = false;
    const qint64 restartedFrom = qEnvironmentVariable(kRestartedFromVariable).toLongLong(&numero);
    qunsetenv(kRestartedFromVariable);
    if (!restarted)
        return kWaitForClosingCopy;
    // The long wait is for the copy that restarted this one; any other copy holding the folder
    // is refused as quickly as at an ordinary start.
    const std::optional<qint64> atual = holder();
    if (atual && (!numero || *atual != restartedFrom))
        return kWaitForClosingCopy;
    return kWaitAfterRestart;
}

std::optional<qint64> DataDirectoryLock::holder() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock_.getLockInfo(&pid, &host, &application) || pid <= 0)
        return std::nullopt;
    return pid;
}
