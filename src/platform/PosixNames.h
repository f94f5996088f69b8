#pragma once

// Entries of a folder handled through the folder's descriptor, as the platform files of the
// application's own names need them (POSIX systems only).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PosixNames {

// Whether two looks found the same file.
inline bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry `name` of the folder `dir` as a name (never what a link leads to), and only
// while it is still the file `seen` looked at: whatever was put under the name since stays.
inline bool removeIfStill(int dir, const char *name, const struct stat &seen) {
    struct stat now {};
    return ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, seen) &&
           ::unlinkat(dir, name, 0) == 0;
}

} // namespace PosixNames
