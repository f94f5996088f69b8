#pragma once

#include "platform/Clock.h"
#include "platform/Sleeper.h"

#include <QLockFile>
#include <QString>

#include <chrono>
#include <optional>

// One copy of the application per data directory: two would synchronise the same database at
// once (each sending the same new records to the ERP) and fight over its file. The lock is a
// file in the data directory ("tarnelo.lock", QLockFile) held for the life of the process and
// removed when it ends; a lock left by a process that no longer runs (a crash, a kill) is taken
// over.
class DataDirectoryLock {
public:
    static QString fileName() { return QStringLiteral("tarnelo.lock"); }
    // Set in a restarted copy's environment to the process id of the copy that restarted it.
    static constexpr const char *kRestartedFromVariable = "TARNELO_RESTARTED_FROM";
    // How long a start waits for another copy that holds the folder: one that is closing lets go
    // well within this.
    static constexpr std::chrono::milliseconds kWaitForClosingCopy{2000};

    explicit DataDirectoryLock(const QString &dataDirectory, const Clock &clock = Clock::system(),
                               Sleeper &sleeper = Sleeper::system());

    enum class Outcome {
        Taken,
        Held,        // by another running copy, still after the wait
        Unavailable, // the directory cannot hold the file (no permission, no such place)
    };
    struct Wait {
        // For a copy that holds the folder.
        std::chrono::milliseconds closing = kWaitForClosingCopy;
        // The copy that restarted this one (after a restore): waited for for as long as it runs
        // and holds the folder, however slowly it closes.
        std::optional<qint64> restartedFrom;
    };
    // Takes the lock, trying again while another running copy holds it: for as long as that copy
    // is the one that restarted this one, else until `closing` has passed.
    Outcome acquire(const Wait &wait);
    Outcome acquire(std::chrono::milliseconds wait) { return acquire(Wait{wait, std::nullopt}); }
    // The wait of a starting copy. Reads the mark of a restart and removes it, so that a copy this
    // one starts carries only a mark of its own.
    static Wait waitAtStart();

    // The process that holds the lock, when the file names one.
    std::optional<qint64> holder() const;
    QString path() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
    const Clock &clock_;
    Sleeper &sleeper_;
};
