#pragma once

#include <QString>
#include <QStringList>

// What a start does to the application's own names in the data directory, holding it
// (DataDirectoryLock). Only those names: a data directory the seller chose (TARNELO_DATA_DIR, or
// a link in the default place), or a "databases" or "logs" that is a link to a folder of theirs,
// may hold files of the seller's beside ours, which stay as they are.
//
// Earlier versions left what they kept readable by every account on the computer (folders 0755,
// files 0644). Each start narrows it to the seller (PrivateFiles::narrow): the data directory's
// own files (preferences, secure store, lock files), the folders "databases" and "logs" and the
// application's files in them, and the data directory itself. Only entries this user owns, and
// never through a link. A data directory the seller chose keeps its own mode, as a "databases" or
// "logs" that is a link does.
class DataDirectoryAccess {
public:
    // The entries narrowed, named below the data directory ("databases/tarnelo.db"; "." for
    // itself). `databaseNames`: the names the application keeps in "databases", as wildcards
    // (BackupRestoreService::ownNames).
    static QStringList narrowAtStart(const QString &dataDirectory, bool chosenBySeller,
                                     const QStringList &databaseNames);
    // Removes, as names, what a replacement of a file of the data directory itself (the
    // preferences, the secure store) cut off by a crash or a kill left beside it
    // (DurableFiles::removeCutWrites). Only while holding the data directory: a copy that runs may
    // be writing one. Answers the paths removed.
    static QStringList removeCutWrites(const QString &dataDirectory);
};
