#include "platform/ProcessTempFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closed when it goes.
struct Descriptor {
    explicit Descriptor(int opened)
        : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    const int fd;
};

const QString kPrefix = QStringLiteral("Tarnelo-");

// The items a start leaves in the temporary folder. Anyone may plant names there, thousands of
// them: the first few are logged by name, the rest only counted, so that one start cannot push
// the seller's log history out.
class LeftItems {
public:
    static constexpr int kNamed = 5;

    void add(const char *why, const QString &path) {
        if (++count_ <= kNamed)
            qWarning().noquote() << "⚠️ [APP]" << why << path;
    }
    // One line for the ones not named.
    void logCount() const {
        if (count_ > kNamed)
            qWarning().noquote() << QStringLiteral("⚠️ [APP] %1 itens da pasta temporária deixados como "
                                                   "estão; só os %2 primeiros foram registrados acima")
                                        .arg(count_)
                                        .arg(kNamed);
    }

private:
    int count_ = 0;
};

QLockFile *newOwnerLock(const QString &folder) {
    auto *lock = new QLockFile(QDir(folder).filePath(ProcessTempFolder::ownerFileName()));
    // Held for the process's whole life: age says nothing here, only whether the process runs.
    lock->setStaleLockTime(0);
    return lock;
}

struct OwnFolder {
    OwnFolder() {
        if (!dir.isValid()) {
            qWarning().noquote() << "⚠️ [APP] Pasta temporária não criada:" << dir.errorString();
            return;
        }
        owner.reset(newOwnerLock(dir.path()));
        if (!owner->tryLock(0))
            qWarning().noquote()
                << "⚠️ [APP] Pasta temporária sem a marca do processo; uma queda a deixaria:"
                << dir.path();
    }

    QTemporaryDir dir{QDir(QDir::tempPath()).filePath(kPrefix + QStringLiteral("XXXXXX"))};
    // Declared after the folder, so let go before the folder goes.
    std::unique_ptr<QLockFile> owner;
};

} // namespace

QString ProcessTempFolder::path() {
    static const OwnFolder folder;
    return folder.dir.isValid() ? folder.dir.path() : QString();
}

QStringList ProcessTempFolder::removeStale(const QString &tempDirectory, const FolderRemoval::Step &step) {
    QStringList removed;
    LeftItems left;
    const Descriptor temp(
        ::open(QFile::encodeName(tempDirectory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (temp.fd < 0)
        return removed;
    const QStringList names =
        QDir(tempDirectory)
            .entryList({kPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = QDir(tempDirectory).filePath(name);
        if (step)
            step(name);
        const Descriptor folder(::openat(temp.fd, QFile::encodeName(name).constData(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat made {};
        if (folder.fd < 0 || ::fstat(folder.fd, &made) != 0 || made.st_uid != ::geteuid() ||
            (made.st_mode & 07777) != 0700) {
            if (folder.fd >= 0 || errno != ENOENT)
                left.add("Item da pasta temporária com o nome das nossas pastas deixado como está (não é "
                         "uma pasta nossa com permissão 0700):",
                         path);
            continue;
        }
        struct stat mark {};
        if (::fstatat(folder.fd, QFile::encodeName(ownerFileName()).constData(), &mark,
                      AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(mark.st_mode))
            continue;
        // Through the opened folder, whatever its name points to by now.
        const std::unique_ptr<QLockFile> owner(
            newOwnerLock(QStringLiteral("/proc/self/fd/%1").arg(folder.fd)));
        // Taken only when its process is gone; a copy starting at the same moment then finds it
        // held, and leaves it.
        if (!owner->tryLock(0))
            continue;
        // Let go first: a held lock file cannot be removed everywhere.
        owner->unlock();
        if (FolderRemoval::remove(temp.fd, name, folder.fd, step))
            removed << path;
        else
            left.add("Pasta temporária de uma execução interrompida não removida:", path);
    }
    left.logCount();
    return removed;
}
