#include "platform/ProcessLockFile.h"

#include "platform/PosixNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFile = 0600;
// Rounds of one tryLock: each round meets at most one thing put under the name meanwhile.
constexpr int kRounds = 5;
// More than the three short lines a holder writes.
constexpr qsizetype kReadBytes = 512;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

using PosixNames::sameFile;

QByteArray readHead(int fd) {
    QByteArray bytes(kReadBytes, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(n > 0 ? qsizetype(n) : 0);
    return bytes;
}

std::optional<qint64> processIn(const QByteArray &bytes) {
    bool number = false;
    const qint64 pid = bytes.split('\n').value(0).trimmed().toLongLong(&number);
    return number && pid > 0 ? std::optional(pid) : std::nullopt;
}

// What a file no process held said, for the log line of its takeover.
QString describe(const QByteArray &bytes) {
    if (bytes.trimmed().isEmpty())
        return QStringLiteral("um arquivo vazio");
    const std::optional<qint64> pid = processIn(bytes);
    if (!pid)
        return QStringLiteral("um arquivo ilegível");
    const QString host = QString::fromUtf8(bytes.split('\n').value(2)).trimmed().left(64);
    return QStringLiteral("o processo %1 em %2").arg(*pid).arg(host.isEmpty() ? QStringLiteral("?") : host);
}

} // namespace

ProcessLockFile::ProcessLockFile(QString path)
    : path_(std::move(path)) {}

ProcessLockFile::~ProcessLockFile() {
    unlock();
}

ProcessLockFile::Result ProcessLockFile::tryLock() {
    if (fd_ >= 0)
        return Result::Taken;
    takenOver_.clear();
    error_.clear();
    const QFileInfo info(path_);
    // The folder is opened where a link leads (the seller's data folder may be one); only the file
    // inside it is never followed.
    const int dir =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error_ = systemText(errno);
        return Result::Unavailable;
    }
    const QByteArray name = QFile::encodeName(info.fileName());
    QString found;
    Result result = Result::Unavailable;
    for (int round = 0; round < kRounds && fd_ < 0 && error_.isEmpty() && result != Result::Held; ++round) {
        bool made = true;
        int fd =
            ::openat(dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::openat(dir, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        if (fd < 0) {
            const int error = errno;
            struct stat seen {};
            const bool there = ::fstatat(dir, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
            if (error == ENOENT) {
                continue; // gone between the two opens: made anew in the next round
            } else if (there && S_ISLNK(seen.st_mode)) {
                // A link never is a holder's file: a holder opened the name without following one.
                found = QStringLiteral("um atalho");
                PosixNames::removeIfStill(dir, name.constData(), seen);
            } else if (error == EACCES && there && S_ISREG(seen.st_mode) && seen.st_uid == ::geteuid() &&
                       ::fchmodat(dir, name.constData(), kPrivateFile, AT_SYMLINK_NOFOLLOW) == 0) {
                // A holder keeps its lock whatever the mode: once readable, the lock tells.
                found = QStringLiteral("um arquivo sem permissão de leitura");
            } else {
                error_ = systemText(error);
            }
            continue;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            found = QStringLiteral("um arquivo especial");
            PosixNames::removeIfStill(dir, name.constData(), opened);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                result = Result::Held;
            else
                error_ = systemText(error);
            continue;
        }
        // Its holder may have removed the name as it let go (or something took the name since it
        // was opened): a lock on a file no longer under the name holds nothing.
        struct stat named {};
        if (::fstatat(dir, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(named, opened)) {
            ::close(fd);
            continue;
        }
        // A second name of another file: the holder's names written here would go into it.
        if (opened.st_nlink > 1) {
            found = QStringLiteral("um arquivo com mais de um nome");
            PosixNames::removeIfStill(dir, name.constData(), opened);
            ::close(fd);
            continue;
        }
        if (!made && found.isEmpty())
            found = describe(readHead(fd));
        // Ours now, whatever mode it was left with.
        if (opened.st_uid == ::geteuid() && (opened.st_mode & 07777) != kPrivateFile)
            ::fchmod(fd, kPrivateFile);
        const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                  QCoreApplication::applicationName().toUtf8() + '\n' +
                                  QSysInfo::machineHostName().toUtf8() + '\n';
        // The lock holds without the names, which serve the messages alone: a failed write is
        // passed over.
        const bool written =
            ::ftruncate(fd, 0) == 0 &&
            ::pwrite(fd, holder.constData(), size_t(holder.size()), 0) == ssize_t(holder.size());
        Q_UNUSED(written);
        fd_ = fd;
        takenOver_ = found;
        result = Result::Taken;
    }
    ::close(dir);
    if (result == Result::Unavailable && error_.isEmpty())
        error_ = QStringLiteral("o nome continua ocupado");
    return result;
}

void ProcessLockFile::unlock() {
    if (fd_ < 0)
        return;
    // The name goes while the lock is still held: a process waiting on this file then finds it no
    // longer under the name and makes a new one.
    struct stat held {};
    struct stat named {};
    const QByteArray name = QFile::encodeName(path_);
    if (::fstat(fd_, &held) == 0 && ::lstat(name.constData(), &named) == 0 && sameFile(held, named))
        ::unlink(name.constData());
    ::close(fd_);
    fd_ = -1;
}

bool ProcessLockFile::holdsName() const {
    struct stat held {};
    struct stat named {};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 &&
           ::lstat(QFile::encodeName(path_).constData(), &named) == 0 && sameFile(held, named);
}

bool ProcessLockFile::isHeld(const QString &path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // A shared lock: two that look at once do not take each other for a holder.
    const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 &&
                      errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::optional<qint64> ProcessLockFile::namedProcess(const QString &path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    const std::optional<qint64> pid =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? processIn(readHead(fd)) : std::nullopt;
    ::close(fd);
    return pid;
}

std::optional<qint64> ProcessLockFile::lockingProcess(const QString &path) {
#ifdef Q_OS_LINUX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10953216 0 EOF": the device as major:minor in hex, then
    // the inode. A line with "->" is a process waiting for the lock, not its holder.
    const QByteArray file = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(quint64(st.st_ino));
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK" || fields.at(3) != "WRITE" || fields.at(5) != file)
            continue;
        bool number = false;
        const qint64 pid = fields.at(4).toLongLong(&number);
        if (number && pid > 0)
            return pid;
    }
#else
    Q_UNUSED(path);
#endif
    return std::nullopt;
}
