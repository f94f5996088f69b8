#include "platform/ProcessTempFolder.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kPrefix = QStringLiteral("Tarnelo-");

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

QStringList ProcessTempFolder::removeStale(const QString &tempDirectory) {
    QStringList removed;
    const QFileInfoList folders =
        QDir(tempDirectory).entryInfoList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        const QString path = folder.absoluteFilePath();
        // A link is not a folder we made, and removing through it could reach anywhere.
        if (folder.isSymLink() || !QFileInfo::exists(QDir(path).filePath(ownerFileName())))
            continue;
        const std::unique_ptr<QLockFile> owner(newOwnerLock(path));
        // Taken only when its process is gone; a copy starting at the same moment then finds it
        // held, and leaves it.
        if (!owner->tryLock(0))
            continue;
        // Let go first: a held lock file cannot be removed everywhere.
        owner->unlock();
        if (QDir(path).removeRecursively())
            removed << path;
        else
            qWarning().noquote()
                << "⚠️ [APP] Pasta temporária de uma execução interrompida não removida:" << path;
    }
    return removed;
}
