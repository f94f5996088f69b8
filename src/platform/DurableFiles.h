#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class QFileDevice;

// A write that failed because the volume is full (or the user's quota spent): the caller says
// so in the user's words, naming the folder, instead of the system's text.
class DiskFullError : public std::runtime_error {
public:
    explicit DiskFullError(const QString &folder)
        : std::runtime_error((QStringLiteral("não há espaço livre suficiente em ") + folder).toStdString())
        , folder_(folder) {}
    QString folder() const { return folder_; }

private:
    QString folder_;
};

// File operations that survive a crash or a power cut at any moment: data forced to the
// disk before it is relied on, and a file replaced in one step. Failures throw
// std::runtime_error with a plain reason (DiskFullError when the volume is full).
class DurableFiles {
public:
    // Writes every byte, or throws: a short write is tried again, since Qt reports the reason (a
    // full disk among them) only for a write that writes nothing.
    static void write(QFileDevice &file, const QByteArray &bytes);
    // Throws the reason `file` failed to write: DiskFullError for a full volume.
    [[noreturn]] static void failWrite(const QFileDevice &file);
    // Writes the file's buffered data and waits until the disk holds it.
    static void syncToDisk(QFileDevice &file);
    // Starts writing the file's changed pages to the disk and returns at once (Linux; elsewhere
    // it does nothing). A later sync of the file then has little left to wait for. Never follows
    // a link; a file that cannot be opened is passed over.
    static void startWriteback(const QString &path) noexcept;
    // Moves `source` over `target` in one step: a reader sees the old file or the new one,
    // never a mix. Both must be on the same volume.
    static void replace(const QString &source, const QString &target);
    // Writes the bytes as the whole new content of `path` in one replacement: a failed write
    // (full disk, no permission) leaves the old file as it was. Each step is checked before the
    // rename, because QSaveFile renames even after a failed write.
    static void writeAll(const QString &path, const QByteArray &bytes);
    // Removes a file if it is there, as removeOwnFile does; false when it stays.
    static bool removeIfPresent(const QString &path);
    // Removes the file `name` of `folder` when it is a plain file of this user, through the
    // folder's descriptor: a link of that name, a file of someone else and anything swapped in for
    // them is left alone, with a log line. The folder itself may be a link (the seller's data
    // folder moved elsewhere): it is opened where it leads. True when nothing of that name is left
    // of ours to remove.
    static bool removeOwnFile(const QString &folder, const QString &name);
    // Removes the entry `name` of `folder` as a name, whatever it is but a folder: a link goes
    // itself (never what it points to), a file of someone else too, with a log line. For the
    // application's own names in its own folders (a restore's staged file, a copy's pending name),
    // where anything found is a leftover or planted. True when no entry of that name is left.
    static bool removeName(const QString &folder, const QString &name);
};
