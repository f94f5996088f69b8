#pragma once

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

    explicit DataDirectoryLock(const QString &dataDirectory);

    enum class Outcome {
        Taken,
        Held,        // by another running copy, still after the wait
        Unavailable, // the directory cannot hold the file (no permission, no such place)
    };
    // Takes the lock, trying again until `wait` has passed while another running copy holds it.
    Outcome acquire(std::chrono::milliseconds wait);
    // How long a starting copy waits: a copy restarted by another (after a restore) waits for
    // that one to end; any other start, or a restarted copy that finds the folder held by some
    // other copy, only for a copy that is closing. Reads the mark of a restart and removes it,
    // so that a copy this one starts carries only a mark of its own.
    std::chrono::milliseconds waitAtStart() const;

    // The process that holds the lock, when the file names one.
    std::optional<qint64> holder() const;
    QString path() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
};
