#include "platform/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const QString &reason) {
    throw std::runtime_error(reason.toStdString());
}

#ifndef Q_OS_WIN
// A rename is durable only once the directory that holds the name is written too.
void syncDirectory(const QString &directory) {
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
#endif

} // namespace

void DurableFiles::syncToDisk(QFileDevice &file) {
    if (!file.flush())
        fail(QStringLiteral("não foi possível gravar %1: %2").arg(file.fileName(), file.errorString()));
#ifdef Q_OS_WIN
    const int rc = ::_commit(file.handle());
#else
    const int rc = ::fsync(file.handle());
#endif
    if (rc != 0)
        fail(QStringLiteral("não foi possível gravar %1 no disco").arg(file.fileName()));
}

void DurableFiles::replace(const QString &source, const QString &target) {
    std::error_code error;
    // std::filesystem::rename replaces an existing target (MoveFileEx with
    // MOVEFILE_REPLACE_EXISTING on Windows, rename(2) elsewhere).
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        fail(QStringLiteral("não foi possível substituir %1: %2")
                 .arg(target, QString::fromLocal8Bit(error.message().c_str())));
#ifndef Q_OS_WIN
    syncDirectory(QFileInfo(target).absolutePath());
#endif
}

bool DurableFiles::removeIfPresent(const QString &path) {
    QFile file(path);
    return !file.exists() || file.remove();
}

void DurableFiles::writeAll(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("não foi possível criar %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(QStringLiteral("não foi possível gravar %1: %2").arg(path, reason));
    }
    if (!file.commit())
        fail(QStringLiteral("não foi possível gravar %1: %2").arg(path, file.errorString()));
}
