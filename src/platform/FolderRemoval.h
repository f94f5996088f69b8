#pragma once

#include <QString>

#include <functional>

// Removes a folder and everything in it through directory descriptors: each folder is opened
// without following a link (O_NOFOLLOW | O_DIRECTORY) and its entries are removed relative to
// that descriptor. A link met anywhere is removed itself, never followed, and so is one put in a
// folder's place while the removal runs: whatever another process swaps meanwhile, nothing
// outside the opened folders is touched. For folders in a place other users can write to (the
// system's temporary folder).
class FolderRemoval {
public:
    // Called before each entry is dealt with, with its path below the folder that holds the
    // removed one ("Tarnelo-AbC123/sub/file"). Tests change the tree there, as another process
    // could at that moment.
    using Step = std::function<void(const QString &relativePath)>;

    // Removes the folder `name`, open as `folderFd`, from the folder open as `parentFd`. False
    // (with a log line) when anything stays; what could be removed is gone.
    static bool remove(int parentFd, const QString &name, int folderFd, const Step &step = {});
};
