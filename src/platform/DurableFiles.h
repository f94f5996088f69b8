#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

// File operations that survive a crash or a power cut at any moment: data forced to the
// disk before it is relied on, and a file replaced in one step. Failures throw
// std::runtime_error with a plain reason.
class DurableFiles {
public:
    // Writes the file's buffered data and waits until the disk holds it.
    static void syncToDisk(QFileDevice &file);
    // Moves `source` over `target` in one step: a reader sees the old file or the new one,
    // never a mix. Both must be on the same volume.
    static void replace(const QString &source, const QString &target);
    // Writes the bytes as the whole new content of `path` in one replacement: a failed write
    // (full disk, no permission) leaves the old file as it was. Each step is checked before the
    // rename, because QSaveFile renames even after a failed write.
    static void writeAll(const QString &path, const QByteArray &bytes);
    // Removes a file if it is there; false when it stays.
    static bool removeIfPresent(const QString &path);
};
