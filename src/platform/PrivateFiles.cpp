#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifndef Q_OS_WIN
#include "platform/PosixNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const QString &reason) {
    throw std::runtime_error(reason.toStdString());
}

#ifndef Q_OS_WIN
constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The entry's mode without what the group and others had; a file or folder of another user, or
// one that already keeps them out, needs nothing.
bool narrowOpen(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & kOthers) == 0)
        return false;
    return ::fchmod(fd, st.st_mode & 07777 & ~kOthers) == 0;
}
#endif

} // namespace

bool PrivateFiles::makeFolder(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir())
        return true;
#ifdef Q_OS_WIN
    return QDir().mkpath(path);
#else
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // mkdir takes the mode less the umask, which can only take more away.
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), kPrivateFolder) == 0)
        return true;
    return errno == EEXIST && QFileInfo(path).isDir();
#endif
}

void PrivateFiles::createNew(QFile &file, const QString &path, FileAccess access) {
    file.setFileName(path);
#ifdef Q_OS_WIN
    Q_UNUSED(access);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(QStringLiteral("não foi possível criar %1: %2").arg(path, file.errorString()));
#else
    // open takes the mode less the umask: for the usual access, what any program's new file gets.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               access == FileAccess::SellerAlone ? kPrivateFile : mode_t(0666));
    if (fd < 0)
        fail(QStringLiteral("não foi possível criar %1: %2").arg(path, systemText(errno)));
    struct stat created {};
    const bool known = ::fstat(fd, &created) == 0;
    ::close(fd);
    // Opened again by name, so that the file keeps its name for the messages of a failed write
    // (QFile has none for a descriptor). It must be the very file just made, not anything put
    // under the name since: looked at before a byte is written, and never truncated on opening.
    struct stat opened {};
    if (!known || !file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
        ::fstat(file.handle(), &opened) != 0 || !PosixNames::sameFile(opened, created)) {
        const QString reason = file.isOpen() ? QStringLiteral("o arquivo foi trocado") : file.errorString();
        file.close();
        // The file just made goes with the failure; anything put under the name since stays.
        const QFileInfo info(path);
        const int dir =
            ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (known && dir >= 0)
            PosixNames::removeIfStill(dir, QFile::encodeName(info.fileName()).constData(), created);
        if (dir >= 0)
            ::close(dir);
        fail(QStringLiteral("não foi possível criar %1: %2").arg(path, reason));
    }
#endif
}

void PrivateFiles::createIfMissing(const QString &path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
#else
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
    if (fd >= 0)
        ::close(fd);
#endif
}

QString PrivateFiles::openToAppend(QFile &file, const QString &path, QString *replaced) {
    file.setFileName(path);
#ifdef Q_OS_WIN
    Q_UNUSED(replaced);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) ? QString() : file.errorString();
#else
    const QFileInfo info(path);
    const int dir =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return systemText(errno);
    const QByteArray name = QFile::encodeName(info.fileName());
    int fd = -1;
    QString reason;
    // A few rounds at most: something may be put under the name between its removal and the
    // exclusive creation.
    for (int attempt = 0; attempt < 3 && fd < 0 && reason.isEmpty(); ++attempt) {
        // Never blocking on a pipe: without a reader its open would wait for ever.
        fd = ::openat(dir, name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const int error = errno;
        QString what;
        struct stat st {};
        if (fd >= 0) {
            // A file with a second name elsewhere is another file's: lines appended would reach it.
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1)
                break;
            what = !S_ISREG(st.st_mode)       ? QStringLiteral("um arquivo especial")
                   : st.st_uid != ::geteuid() ? QStringLiteral("um arquivo de outro usuário")
                                              : QStringLiteral("um arquivo com mais de um nome");
            ::close(fd);
            fd = -1;
        } else if (error == ELOOP) {
            what = QStringLiteral("um atalho");
        } else if (error == ENXIO) {
            what = QStringLiteral("um arquivo especial");
        } else if (error == EACCES && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   st.st_uid != ::geteuid()) {
            what = QStringLiteral("um arquivo de outro usuário");
        } else if (error != ENOENT) {
            reason = systemText(error);
            break;
        }
        // unlinkat removes the name itself, never what a link points to; a folder is refused.
        if (!what.isEmpty()) {
            if (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT) {
                reason = QStringLiteral("%1 no lugar do log não pôde ser removido: %2")
                             .arg(what, systemText(errno));
                break;
            }
            if (replaced)
                *replaced = what;
        }
        fd = ::openat(dir, name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      kPrivateFile);
        if (fd < 0 && errno != EEXIST)
            reason = systemText(errno);
    }
    ::close(dir);
    if (fd < 0)
        return reason.isEmpty() ? QStringLiteral("o nome continua ocupado") : reason;
    narrowOpen(fd);
    // Writes wait for the disk as any file's do.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#endif
}

QString PrivateFiles::openToRead(QFile &file, const QString &path) {
    file.setFileName(path);
#ifdef Q_OS_WIN
    return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
#else
    // Not blocking on a pipe planted under the name: only a plain file is read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemText(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("não é um arquivo comum");
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#endif
}

bool PrivateFiles::narrow(const QString &folder, const QString &name) {
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    Q_UNUSED(name);
    return false;
#else
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const QByteArray entry = QFile::encodeName(name);
    bool narrowed = false;
    struct stat st {};
    // Looked at without following a link first: a link is the seller's, or planted, never ours.
    if (::fstatat(dir, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & kOthers) != 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        // Opened without following a link, and narrowed through that descriptor: whatever is
        // swapped in under the name meanwhile is either what was looked at or left alone.
        const int flags =
            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (S_ISDIR(st.st_mode) ? O_DIRECTORY : O_NONBLOCK);
        const int fd = ::openat(dir, entry.constData(), flags);
        if (fd >= 0) {
            struct stat opened {};
            if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino)
                narrowed = narrowOpen(fd);
            ::close(fd);
        }
    }
    ::close(dir);
    return narrowed;
#endif
}
