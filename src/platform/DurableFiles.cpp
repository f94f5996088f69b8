#include "platform/DurableFiles.h"

#include "utils/TestHook.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const QString &reason) {
    throw std::runtime_error(reason.toStdString());
}

QString folderOf(const QString &file) {
    return QDir::toNativeSeparators(QFileInfo(file).absolutePath());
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

void DurableFiles::write(QFileDevice &file, const QByteArray &bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            failWrite(file);
        done += n;
    }
}

void DurableFiles::failWrite(const QFileDevice &file) {
    // Qt names a full volume (ENOSPC) ResourceError.
    if (file.error() == QFileDevice::ResourceError)
        throw DiskFullError(folderOf(file.fileName()));
    fail(QStringLiteral("não foi possível gravar %1: %2").arg(file.fileName(), file.errorString()));
}

void DurableFiles::syncToDisk(QFileDevice &file) {
    if (!file.flush())
        failWrite(file);
#ifdef Q_OS_WIN
    const int rc = ::_commit(file.handle());
#else
    const int rc = ::fsync(file.handle());
    if (rc != 0 && (errno == ENOSPC || errno == EDQUOT))
        throw DiskFullError(folderOf(file.fileName()));
#endif
    if (rc != 0)
        fail(QStringLiteral("não foi possível gravar %1 no disco").arg(file.fileName()));
}

void DurableFiles::startWriteback(const QString &path) noexcept {
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

void DurableFiles::replace(const QString &source, const QString &target) {
    std::error_code error;
    // std::filesystem::rename replaces an existing target (MoveFileEx with
    // MOVEFILE_REPLACE_EXISTING on Windows, rename(2) elsewhere).
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error == std::errc::no_space_on_device)
        throw DiskFullError(folderOf(target));
    if (error)
        fail(QStringLiteral("não foi possível substituir %1: %2")
                 .arg(target, QString::fromLocal8Bit(error.message().c_str())));
#ifndef Q_OS_WIN
    syncDirectory(QFileInfo(target).absolutePath());
#endif
}

bool DurableFiles::removeIfPresent(const QString &path) {
    const QFileInfo info(path);
    return removeOwnFile(info.absolutePath(), info.fileName());
}

namespace {

// Removes the entry `name` of `folder` through the folder's descriptor; `anyButFolder` removes a
// link or another user's file too, as a name, else only a plain file of this user goes.
bool removeEntry(const QString &folder, const QString &name, bool anyButFolder) {
    const QString path = QDir(folder).filePath(name);
    const auto leave = [&path](const char *why) {
        qWarning().noquote() << "⚠️ [ARQUIVOS] Não removido," << why << ":" << path;
        return false;
    };
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return anyButFolder ? QFile::remove(path) || leave("falhou") : leave("é um atalho");
    if (!info.exists())
        return true;
    if (!info.isFile())
        return leave("não é um arquivo");
    return QFile::remove(path) || leave("falhou");
#else
    // The folder is opened as the seller set it up, through a link if it is one (data moved to
    // another disk); only what lies inside it is never followed.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno == ENOENT || leave("pasta inacessível");
    const QByteArray entry = QFile::encodeName(name);
    bool removed = false;
    struct stat st {};
    if (::fstatat(dir, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        removed = errno == ENOENT || leave("não foi possível ler");
    else if (S_ISDIR(st.st_mode))
        removed = leave("é uma pasta");
    else if (!anyButFolder && !S_ISREG(st.st_mode))
        removed = leave("não é um arquivo comum");
    else if (!anyButFolder && st.st_uid != ::geteuid())
        removed = leave("pertence a outro usuário");
    // unlinkat removes the name itself, whatever was swapped in under it since the check: never
    // what a link points to.
    else if (::unlinkat(dir, entry.constData(), 0) != 0 && errno != ENOENT)
        removed = leave("falhou");
    else {
        removed = true;
        if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
            qWarning().noquote() << "⚠️ [ARQUIVOS] Removido, por estar sob um nome do aplicativo:" << path
                                 << (S_ISLNK(st.st_mode) ? "(um atalho, não seguido)" : "(de outro usuário)");
        ::fsync(dir);
    }
    ::close(dir);
    return removed;
#endif
}

} // namespace

bool DurableFiles::removeOwnFile(const QString &folder, const QString &name) {
    return removeEntry(folder, name, false);
}

bool DurableFiles::removeName(const QString &folder, const QString &name) {
    return removeEntry(folder, name, true);
}

namespace {

// The letters after the writing mark of a file being written: "preferences.json.gravando-Xk3p9Q".
constexpr int kWritingLetters = 6;

TestHook<DurableFiles::ReplaceStep, const QString &> &replaceStepHook() {
    static TestHook<DurableFiles::ReplaceStep, const QString &> hook;
    return hook;
}

} // namespace

void DurableFiles::setReplaceStepHook(std::function<void(ReplaceStep, const QString &)> hook) {
    replaceStepHook().set(std::move(hook));
}

QStringList DurableFiles::removeCutWrites(const QString &folder, const QStringList &names,
                                          FolderOwner owner) {
    QStringList patterns;
    for (const QString &name : names)
        patterns << name + writingMark() + QString(kWritingLetters, QLatin1Char('?'));
    QStringList removed;
    // Links too: in a folder of ours whatever stands under such a name goes as a name; in the
    // seller's, a link or a file of someone else stays, with a log line.
    for (const QString &entry : QDir(folder).entryList(
             patterns, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name))
        if (owner == FolderOwner::Application ? removeName(folder, entry) : removeOwnFile(folder, entry))
            removed << QDir(folder).filePath(entry);
    return removed;
}

void DurableFiles::replaceWith(const QString &path, FileAccess access,
                               const std::function<void(QFileDevice &)> &fill) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // A name of its own: two writers of the same file (two stores on one path) never meet.
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString writing;
    for (int tries = 0; writing.isEmpty() || QFileInfo(writing).isSymLink() || QFileInfo::exists(writing);
         ++tries) {
        if (tries == 100)
            fail(QStringLiteral("não foi possível criar um arquivo temporário em %1").arg(folder));
        QString suffix;
        for (int i = 0; i < kWritingLetters; ++i)
            suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters)) - 1)]);
        writing = QDir(folder).filePath(target.fileName() + writingMark() + suffix);
    }
    QFile file;
    PrivateFiles::createNew(file, writing, access);
    try {
        replaceStepHook()(ReplaceStep::Created, path);
#ifndef Q_OS_WIN
        // As a save over it would have left it: the mode the seller gave a file of theirs.
        struct stat old {};
        if (access == FileAccess::Usual && ::lstat(QFile::encodeName(path).constData(), &old) == 0 &&
            S_ISREG(old.st_mode) && old.st_uid == ::geteuid())
            ::fchmod(file.handle(), old.st_mode & 07777);
#endif
        fill(file);
        replaceStepHook()(ReplaceStep::Filled, path);
        syncToDisk(file);
        replaceStepHook()(ReplaceStep::Synced, path);
        file.close();
        replace(writing, path);
    } catch (...) {
        file.close();
        removeOwnFile(folder, QFileInfo(writing).fileName());
        throw;
    }
}

void DurableFiles::writeAll(const QString &path, const QByteArray &bytes, FileAccess access) {
    replaceWith(path, access, [&bytes](QFileDevice &file) { write(file, bytes); });
}
