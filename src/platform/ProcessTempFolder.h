#pragma once

#include <QString>
#include <QStringList>

// The process's own folder in the system's temporary folder ("Tarnelo-XXXXXX"), made at its
// first use and removed when the process ends. A crash or a kill leaves it behind, so it holds a
// lock file (QLockFile, ownerFileName()) that names its process for as long as that runs: a
// later start removes the folders whose owner is gone, never one that a running copy holds, and
// never a folder without the mark (the tests' own temporary folders share the name).
class ProcessTempFolder {
public:
    static QString ownerFileName() { return QStringLiteral("owner.lock"); }

    // The folder; empty when it cannot be made.
    static QString path();

    // Removes from `tempDirectory` the folders of ours whose owner no longer runs, and gives
    // their paths.
    static QStringList removeStale(const QString &tempDirectory);
};
