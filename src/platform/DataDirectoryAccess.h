#pragma once

#include <QString>
#include <QStringList>

// Earlier versions left what they kept readable by every account on the computer (folders 0755,
// files 0644). Each start narrows it to the seller (PrivateFiles::narrow): the data directory's
// own files (preferences, secure store, lock files), its folders "databases" and "logs" and
// everything in them, and the data directory itself. Only entries this user owns, and never
// through a link. A data directory the seller chose (TARNELO_DATA_DIR, or a link in the default
// place) keeps its own mode, as a "databases" or "logs" that is a link does: those folders are the
// seller's; what the application keeps inside them is narrowed all the same.
class DataDirectoryAccess {
public:
    // The entries narrowed, named below the data directory ("databases/tarnelo.db"; "." for
    // itself).
    static QStringList narrowAtStart(const QString &dataDirectory, bool chosenBySeller);
};
