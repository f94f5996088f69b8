#pragma once

#include "platform/Clock.h"
#include "platform/ProcessLockFile.h"
#include "platform/Sleeper.h"

#include <QString>

#include <chrono>
#include <optional>

// One copy of the application per data directory: two would synchronise the same database at
// once (each sending the same new records to the ERP) and fight over its file. The lock is the
// operating system's lock (flock) on the data directory itself, through a descriptor of the folder
// (where a link to it leads) kept for the life of the process: nothing done to a name inside the
// folder can take it away, as a file renamed over a lock file's name, or the file removed, would.
// The copy also holds the lock file "tarnelo.lock" (ProcessLockFile), which names it for the
// messages and keeps out earlier versions, which know only that file; it is removed when the copy
// ends. Only a running process holds either: a file left by one that no longer runs (a crash, a
// kill), whatever it holds (nothing, a process of another computer, a link in its place), is taken
// over.
class DataDirectoryLock {
public:
    static QString fileName() { return QStringLiteral("tarnelo.lock"); }
    // Set in a restarted copy's environment to the process id of the copy that restarted it.
    static constexpr const char *kRestartedFromVariable = "TARNELO_RESTARTED_FROM";
    // How long a start waits for another copy that holds the folder: one that is closing lets go
    // well within this.
    static constexpr std::chrono::milliseconds kWaitForClosingCopy{2000};
    // How long a restarted copy waits for the copy that restarted it: one that still holds the
    // folder after this hangs, and the user is told what to do.
    static constexpr std::chrono::milliseconds kWaitForRestarter = std::chrono::minutes(2);
    // Held by a restarted copy while it waits, so that a copy started meanwhile can say that the
    // application is restarting rather than open.
    static QString restartMarkFileName() { return QStringLiteral("tarnelo-reinicio.lock"); }

    explicit DataDirectoryLock(const QString &dataDirectory, const Clock &clock = Clock::system(),
                               Sleeper &sleeper = Sleeper::system());
    // Lets go of the folder and of the lock file, which goes.
    ~DataDirectoryLock();

    enum class Outcome {
        Taken,
        Held,                // by another running copy, still after the wait
        RestarterStillHolds, // the copy that restarted this one, still after Wait::restarter
        Unavailable,         // the directory cannot hold the file (no permission, no such place)
    };
    struct Wait {
        // For a copy that holds the folder.
        std::chrono::milliseconds closing = kWaitForClosingCopy;
        // The copy that restarted this one (after a restore): waited for while it runs and holds
        // the folder, however slowly it closes, up to `restarter`.
        std::optional<qint64> restartedFrom;
        std::chrono::milliseconds restarter = kWaitForRestarter;
    };
    // Takes the lock, trying again while another running copy holds it: up to `restarter` when
    // that copy is the one that restarted this one (holding the restart mark meanwhile), else
    // until `closing` has passed.
    Outcome acquire(const Wait &wait);
    Outcome acquire(std::chrono::milliseconds wait) { return acquire(Wait{wait, std::nullopt}); }
    // The wait of a starting copy. Reads the mark of a restart and removes it, so that a copy this
    // one starts carries only a mark of its own.
    static Wait waitAtStart();

    // Whether a restarted copy is waiting for `dataDirectory` now.
    static bool restartUnderWay(const QString &dataDirectory);

    // The process that holds the data directory: the one the system says holds the folder's lock,
    // else (an earlier version, which holds the lock file alone, or a system that does not tell)
    // the one the lock file names.
    std::optional<qint64> holder() const;
    // Why the folder itself could not be locked although nobody held it (a file system that takes
    // no lock on a folder, such as a network share): only the lock file keeps a second copy out
    // then. Empty when the folder is held, or acquire never got that far.
    QString folderLockError() const { return folderError_; }
    QString path() const { return path_; }
    // What stood under the lock's name, held by no process, when acquire took it over; empty when
    // there was nothing (ProcessLockFile::takenOver).
    QString takenOver() const { return lock_.takenOver(); }

private:
    // One try at the folder's lock, then at the lock file's.
    ProcessLockFile::Result tryOnce();
    void letGoOfFolder();

    QString path_;
    ProcessLockFile lock_;
    int folder_ = -1;
    bool folderLocked_ = false;
    QString folderError_;
    const Clock &clock_;
    Sleeper &sleeper_;
};
