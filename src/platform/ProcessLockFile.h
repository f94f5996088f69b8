#pragma once

#include <QString>

#include <optional>

// A lock file judged by whether a running process holds it, never by what the file says: the
// operating system's lock (flock) on the file, taken through a descriptor opened without
// following a link and kept open for as long as the lock is held. The system lets go of it when
// its process ends, however it ends, so a file a crash left behind (empty, unreadable, naming a
// process or a computer that is gone) holds nobody and is taken over. The file names its holder
// (process id, application and computer, one to a line, as QLockFile writes them) for the
// messages alone.
//
// flock belongs to the open file, not to the process: opening the file again elsewhere in the
// process (to narrow its mode, say) leaves the lock as it is, and a second ProcessLockFile on the
// same file in the same process is refused like another process.
class ProcessLockFile {
public:
    explicit ProcessLockFile(QString path);
    // Lets go, as unlock().
    ~ProcessLockFile();
    ProcessLockFile(const ProcessLockFile &) = delete;
    ProcessLockFile &operator=(const ProcessLockFile &) = delete;

    enum class Result {
        Taken,
        Held,        // by a running process
        Unavailable, // the folder cannot hold the file (no permission, no such place)
    };
    // One try, without waiting. The file is made 0600 when missing. What stands under the name and
    // can hold no lock of ours, a link (dangling or not), anything but a plain file or a second name
    // of another file, is removed as a name first; a plain file of ours that the seller cannot read
    // is given back its mode.
    Result tryLock();
    bool isLocked() const { return fd_ >= 0; }
    // Whether the file this lock is held on is still the one under its name (a rename over the
    // name, or its removal, leaves the lock on a file nobody finds there).
    bool holdsName() const;
    // Removes the file and lets go of the lock.
    void unlock();
    // What stood under the name that no process held when the last tryLock took it ("um arquivo
    // vazio", "um atalho", "o processo 41 em outro-pc"...); empty when it found nothing there.
    QString takenOver() const { return takenOver_; }
    // Why the last tryLock answered Unavailable.
    QString errorString() const { return error_; }
    QString path() const { return path_; }

    // Whether a running process holds the lock of `path` now. Never takes it for more than a
    // moment, never makes the file.
    static bool isHeld(const QString &path);
    // The process the file at `path` names, when it names one.
    static std::optional<qint64> namedProcess(const QString &path);
    // The process that holds the operating system's exclusive lock (flock) on `path`, a file or a
    // folder, followed where a link leads, as the system's table of locks says (Linux); none when
    // nobody holds it or the system does not tell.
    static std::optional<qint64> lockingProcess(const QString &path);

private:
    QString path_;
    int fd_ = -1;
    QString takenOver_;
    QString error_;
};
