#include "platform/FolderRemoval.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

QString reason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The names in the folder open as `fd`, read through a descriptor of their own.
std::vector<QByteArray> entries(int fd) {
    std::vector<QByteArray> names;
    const int listing = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return names;
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes the emptied folder `name` from the folder open as `parentFd`.
bool removeEmptied(int parentFd, const QByteArray &name, const QString &path) {
    if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return true;
    if (errno == ENOTDIR) {
        // A link put in the folder's place meanwhile: it goes, and nothing it points to; the
        // folder moved elsewhere stays.
        ::unlinkat(parentFd, name.constData(), 0);
        qWarning().noquote() << "⚠️ [APP] Pasta trocada por um link durante a remoção:" << path;
        return false;
    }
    qWarning().noquote() << "⚠️ [APP] Não foi possível remover a pasta" << path << ":" << reason();
    return false;
}

bool removeEntries(int fd, const QString &path, const FolderRemoval::Step &step);

// Removes the entry `name` of the folder open as `parentFd`.
bool removeEntry(int parentFd, const QByteArray &name, const QString &path, const FolderRemoval::Step &step) {
    if (step)
        step(path);
    // O_NONBLOCK: a fifo must not hold the removal up.
    const int fd =
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const bool emptied = removeEntries(fd, path, step);
        ::close(fd);
        return emptied && removeEmptied(parentFd, name, path);
    }
    if (errno == ENOENT)
        return true;
    // A file, or a link (ELOOP): the entry itself goes, whatever it points to.
    if ((errno == ENOTDIR || errno == ELOOP) &&
        (::unlinkat(parentFd, name.constData(), 0) == 0 || errno == ENOENT))
        return true;
    qWarning().noquote() << "⚠️ [APP] Não foi possível remover" << path << ":" << reason();
    return false;
}

bool removeEntries(int fd, const QString &path, const FolderRemoval::Step &step) {
    bool removed = true;
    for (const QByteArray &name : entries(fd))
        removed = removeEntry(fd, name, path + QLatin1Char('/') + QFile::decodeName(name), step) && removed;
    return removed;
}

} // namespace

bool FolderRemoval::remove(int parentFd, const QString &name, int folderFd, const Step &step) {
    return removeEntries(folderFd, name, step) && removeEmptied(parentFd, QFile::encodeName(name), name);
}
