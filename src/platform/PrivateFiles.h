#pragma once

#include <QString>

class QFile;

// Who may read a file the application writes. What it keeps is the seller's alone; a file the
// seller saves where they choose (a backup, an order PDF) follows the system's usual rules: the
// mode a program's new file gets (0666 less the umask).
enum class FileAccess { SellerAlone, Usual };

// What the application keeps (the database with its log and kept copies, the log files, the
// preferences, the lock files, the secure store) is the seller's alone: its folders 0700 and its
// files 0600, made so when they are created, whatever the process's umask would give, and never
// through a link. On a computer with more than one account, the umask's 0755 and 0644 let any
// other account read every client and order. Files the seller saves where they choose (backups,
// order PDFs) are theirs, not the application's, and follow the system's usual rules.
//
// Where the system has no such modes (Windows: the per-user application folder is the user's
// alone already) the operations only create, open and make folders.
class PrivateFiles {
public:
    // Makes the folder `path` when it is missing, 0700; folders above it that are missing too get
    // the system's usual mode. An existing folder keeps its mode. False when there is no folder
    // at `path` afterwards.
    static bool makeFolder(const QString &path);
    // Opens `file` for writing on a new file `path`, 0600 (for `FileAccess::Usual` 0666 less the
    // umask), created exclusively: any entry already under that name (a link too, dangling or not)
    // fails it, so nothing is ever written where a link leads. Throws std::runtime_error with a
    // plain reason; a file it made before failing goes with the failure.
    static void createNew(QFile &file, const QString &path, FileAccess access = FileAccess::SellerAlone);
    // Opens `file` to read the file `path` itself, never where a link under that name leads.
    // Empty when open, else the reason.
    static QString openToRead(QFile &file, const QString &path);
    // Creates an empty file `path`, 0600, when no entry has that name; anything there is left as
    // it is. For SQLite, which would create the database with the umask's mode (its log and index
    // then take the database's mode).
    static void createIfMissing(const QString &path);
    // Opens `file` to append to `path`: the plain file of this user there with no other name
    // (narrowed first when others may read it), else a new one created exclusively, 0600. Anything
    // else under the name (a link, dangling or not, a pipe, another user's file, a second name of
    // another file) is removed as a name first, never followed nor written, and `replaced` then
    // says what it was; a folder stays.
    // Empty when open, else the reason.
    static QString openToAppend(QFile &file, const QString &path, QString *replaced = nullptr);
    // Takes every access of the group and of others from the entry `name` of `folder` when it is
    // a plain file or a folder of this user; a link, or anything another user owns, stays as it
    // is. The folder itself is opened where a link leads (the seller's data folder may be one).
    // True when it narrowed the entry.
    static bool narrow(const QString &folder, const QString &name);
};
