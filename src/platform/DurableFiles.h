#pragma once

#include "platform/PrivateFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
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
    // The one way a file is replaced. `fill` writes the new content into a file created
    // exclusively beside `path` (PrivateFiles::createNew: never where a link leads), which is
    // forced to the disk and renamed over `path`: the rename replaces whatever stands under the
    // name, a link itself and never what it points to, and the folder is synced so that the new
    // name survives a power cut. A failure at any step (a full disk, no permission, `fill`
    // throwing) leaves `path` as it was and removes the unfinished file. A file of the usual
    // access keeps the mode of the plain file of ours it replaces; the seller's alone is 0600.
    static void replaceWith(const QString &path, FileAccess access,
                            const std::function<void(QFileDevice &)> &fill);
    // replaceWith, the bytes being the whole new content.
    static void writeAll(const QString &path, const QByteArray &bytes, FileAccess access);
    // The steps of a replaceWith while the file being written is there: made, filled, on the disk
    // (the rename next). For tests that make one fail (the hook throws) or cut it off (a probe kills
    // its process there).
    enum class ReplaceStep { Created, Filled, Synced };
    // Called after each step with the path being replaced; none in the application.
    static void setReplaceStepHook(std::function<void(ReplaceStep, const QString &path)> hook);
    // What the name of a file being written for replaceWith carries after the name it replaces
    // ("preferences.json.gravando-Xk3p9Q"): no reader of the application's files takes it for the
    // file itself, and what a process cut off left can be told by it.
    static QString writingMark() { return QStringLiteral(".gravando-"); }
    // Whose folder a cut write is looked for in: one of the application's own, where whatever
    // stands under one of its names goes as a name (removeName), or one of the seller's (the
    // documents folder), where only a plain file of this user goes (removeOwnFile).
    enum class FolderOwner { Application, Seller };
    // Removes what a replaceWith of a file of `folder` that a crash or a kill cut off left: the
    // file being written beside one of `names` (wildcards, as QDir takes them). Nothing else of the
    // folder's, never through a link. Call only where no replacement of those files can be under
    // way (at a start that holds the data directory). Answers the paths removed.
    static QStringList removeCutWrites(const QString &folder, const QStringList &names,
                                       FolderOwner owner = FolderOwner::Application);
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
