/*
 * Reads, sets and checks file modes with the POSIX calls, so that the exact bits are compared
 * rather than Qt's view of them.
 */
#include "support/FileModes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace FileModes {

int of(const QString &path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Drops the file type: a regular file's 0100644 becomes 0644.
    return int(st.st_mode & 07777);
}

void write(const QString &path, int mode, const QByteArray &bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    // The mode a new file gets on opening is cut by the umask; chmod sets it exactly, once the
    // bytes are written.
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

QStringList notPrivate(const QString &root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // A link is reported whatever its mode, so this test comes before the mode checks.
        if (S_ISLNK(st.st_mode))
            found << name + QStringLiteral(" -> link");
        else if ((S_ISDIR(st.st_mode) && (st.st_mode & 07777) != 0700) ||
                 (!S_ISDIR(st.st_mode) && (st.st_mode & 07777) != 0600))
            found << name + QLatin1Char(' ') + QString::number(st.st_mode & 07777, 8);
    }
    found.sort();
    return found;
}

} // namespace FileModes
