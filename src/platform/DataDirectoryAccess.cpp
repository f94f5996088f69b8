#include "platform/DataDirectoryAccess.h"

#include "platform/AppLog.h"
#include "platform/AppPaths.h"
#include "platform/DataDirectoryLock.h"
#include "platform/FilePreferenceStore.h"
#include "platform/FileSecureStore.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QDir::Filters kEveryEntry = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

} // namespace

QStringList DataDirectoryAccess::narrowAtStart(const QString &dataDirectory, bool chosenBySeller) {
    QStringList narrowed;
    const auto narrow = [&narrowed](const QString &folder, const QString &name, const QString &shown) {
        if (PrivateFiles::narrow(folder, name))
            narrowed << shown;
    };
    const QDir data(dataDirectory);
    if (!chosenBySeller) {
        const QFileInfo info(data.absolutePath());
        narrow(info.absolutePath(), info.fileName(), QStringLiteral("."));
    }
    // Only the application's own names here: a folder the seller chose may hold files of theirs.
    const QStringList own = {FilePreferenceStore::fileName() + QLatin1Char('*'),
                             FileSecureStore::fileName() + QLatin1Char('*'), DataDirectoryLock::fileName(),
                             DataDirectoryLock::restartMarkFileName()};
    for (const QString &name : data.entryList(own, kEveryEntry))
        narrow(data.absolutePath(), name, name);
    // The application's folders hold nothing but its own files.
    for (const QString &folder :
         {QFileInfo(AppLog::directoryIn(dataDirectory)).fileName(), AppPaths::databasesFolderName()}) {
        narrow(data.absolutePath(), folder, folder);
        const QDir inside(data.filePath(folder));
        for (const QString &name : inside.entryList(kEveryEntry))
            narrow(inside.absolutePath(), name, folder + QLatin1Char('/') + name);
    }
    return narrowed;
}
