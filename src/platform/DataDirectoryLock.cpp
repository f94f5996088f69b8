#include "platform/DataDirectoryLock.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kRetry{100};

} // namespace

DataDirectoryLock::DataDirectoryLock(const QString &dataDirectory, const Clock &clock, Sleeper &sleeper)
    : path_(QDir(dataDirectory).filePath(fileName()))
    , lock_(path_)
    , clock_(clock)
    , sleeper_(sleeper) {}

DataDirectoryLock::~DataDirectoryLock() {
    // The file's name goes while the folder is still held.
    lock_.unlock();
    letGoOfFolder();
    if (folder_ >= 0)
        ::close(folder_);
}

void DataDirectoryLock::letGoOfFolder() {
    if (folderLocked_)
        ::flock(folder_, LOCK_UN);
    folderLocked_ = false;
}

ProcessLockFile::Result DataDirectoryLock::tryOnce() {
    if (!folderLocked_ && folderError_.isEmpty()) {
        int result = 0;
        do
            result = ::flock(folder_, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result == 0)
            folderLocked_ = true;
        else if (errno == EWOULDBLOCK)
            return ProcessLockFile::Result::Held;
        else
            folderError_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    const ProcessLockFile::Result file = lock_.tryLock();
    if (file == ProcessLockFile::Result::Held) {
        // An earlier version holds the file alone; its copy is waited for as any other.
        letGoOfFolder();
        return file;
    }
    // The lock file only names the holder: a folder held without it is held all the same.
    return folderLocked_ ? ProcessLockFile::Result::Taken : file;
}

DataDirectoryLock::Outcome DataDirectoryLock::acquire(const Wait &wait) {
    const QString folder = QFileInfo(path_).absolutePath();
    // The first start makes the data folder here: the seller's alone.
    if (!PrivateFiles::makeFolder(folder))
        return Outcome::Unavailable;
    // Where a link leads: the folder the data lie in is the one to hold.
    if (folder_ < 0)
        folder_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        return Outcome::Unavailable;
    const QDateTime start = clock_.now();
    ProcessLockFile restartMark(QDir(folder).filePath(restartMarkFileName()));
    // Whether the holder last read is the copy that restarted this one. A holder that cannot be
    // read (its file going away as it lets go) leaves the judgement as it was.
    bool restarterHolds = false;
    // Short steps of our own, so that a copy closing is followed within a tenth of a second.
    for (;;) {
        const ProcessLockFile::Result result = tryOnce();
        if (result == ProcessLockFile::Result::Taken)
            return Outcome::Taken;
        if (result == ProcessLockFile::Result::Unavailable)
            return Outcome::Unavailable;
        if (const std::optional<qint64> current = holder())
            restarterHolds = wait.restartedFrom && *current == *wait.restartedFrom;
        const std::chrono::milliseconds waited{start.msecsTo(clock_.now())};
        if (restarterHolds) {
            // Taken again whenever it was let go, removed or replaced meanwhile.
            if (!restartMark.holdsName()) {
                restartMark.unlock();
                restartMark.tryLock();
            }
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
    // While this copy holds the folder, only the lock file can be held by another (an earlier
    // version's copy).
    if (!folderLocked_)
        if (const std::optional<qint64> pid =
                ProcessLockFile::lockingProcess(QFileInfo(path_).absolutePath()))
            return pid;
    return ProcessLockFile::namedProcess(path_);
}
