/*
 * Works out which names in a data directory are the application's and passes each one to
 * PrivateFiles or DurableFiles, which do the actual work. Both methods draw on replacedFiles, so a
 * file added there is narrowed and has its cut writes removed as well.
 */
#include "platform/DataDirectoryAccess.h"

#include "platform/AppLog.h"
#include "platform/AppPaths.h"
#include "platform/DataDirectoryLock.h"
#include "platform/DurableFiles.h"
#include "platform/FilePreferenceStore.h"
#include "platform/FileSecureStore.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Without Hidden and System, entryList would pass over dot files and, on Unix, broken links.
constexpr QDir::Filters kEveryEntry = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// The files of the data directory itself that the application replaces as a whole.
QStringList replacedFiles() {
    return {FilePreferenceStore::fileName(), FileSecureStore::fileName()};
}

} // namespace

QStringList DataDirectoryAccess::narrowAtStart(const QString &dataDirectory, bool chosenBySeller,
                                               const QStringList &databaseNames) {
    QStringList narrowed;
    const auto narrow = [&narrowed](const QString &folder, const QString &name, const QString &shown) {
        if (PrivateFiles::narrow(folder, name))
            narrowed << shown;
    };
    const QDir data(dataDirectory);
    if (!chosenBySeller) {
        // narrow takes a folder and a name in it, so the directory is given as an entry of its
        // parent: "/home/x/dados" becomes "/home/x" and "dados".
        const QFileInfo info(data.absolutePath());
        narrow(info.absolutePath(), info.fileName(), QStringLiteral("."));
    }
    // A store's file with the names kept beside it (one moved aside unreadable, one being written).
    QStringList own = {DataDirectoryLock::fileName(), DataDirectoryLock::restartMarkFileName()};
    for (const QString &file : replacedFiles())
        own << file + QLatin1Char('*');
    const struct {
        QString folder;
        QStringList names;
    } folders[] = {
        {QString(), own},
        {QFileInfo(AppLog::directoryIn(dataDirectory)).fileName(), AppLog::fileNames()},
        {AppPaths::databasesFolderName(), databaseNames},
    };
    for (const auto &f : folders) {
        if (!f.folder.isEmpty())
            narrow(data.absolutePath(), f.folder, f.folder);
        const QDir inside = f.folder.isEmpty() ? data : QDir(data.filePath(f.folder));
        // QDir treats an empty filter list as matching everything, so an empty databaseNames would
        // narrow every entry in that folder. A missing folder just lists nothing.
        for (const QString &name : inside.entryList(f.names, kEveryEntry))
            narrow(inside.absolutePath(), name,
                   f.folder.isEmpty() ? name : f.folder + QLatin1Char('/') + name);
    }
    return narrowed;
}

QStringList DataDirectoryAccess::removeCutWrites(const QString &dataDirectory) {
    return DurableFiles::removeCutWrites(dataDirectory, replacedFiles());
}
