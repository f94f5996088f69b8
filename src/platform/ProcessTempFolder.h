#pragma once

#include "platform/FolderRemoval.h"

#include <QString>
#include <QStringList>

// The process's own folder in the system's temporary folder ("Tarnelo-XXXXXX"), made at its
// first use and removed when the process ends. A crash or a kill leaves it behind, so it holds a
// lock file (QLockFile, ownerFileName()) that names its process for as long as that runs: a
// later start removes the folders whose owner is gone, never one that a running copy holds, and
// never a folder without the mark (the tests' own temporary folders share the name).
// The system's temporary folder is shared by every user, so anyone can put a folder or a link
// there under our name: a start considers only folders of the current user's with the mode it
// makes them with (0700), where no one else can change anything, and removes them through
// descriptors (FolderRemoval).
class ProcessTempFolder {
public:
    static QString ownerFileName() { return QStringLiteral("owner.lock"); }

    // The folder; empty when it cannot be made.
    static QString path();

    // Removes from `tempDirectory` the folders of ours whose owner no longer runs, and gives
    // their paths. Anything else named like them is left; the first few such items are logged by
    // name and the rest in one count. `step` as in FolderRemoval, before each folder is looked at
    // too.
    static QStringList removeStale(const QString &tempDirectory, const FolderRemoval::Step &step = {});
};
