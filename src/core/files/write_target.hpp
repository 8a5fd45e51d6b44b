#pragma once

// What a path given to a write names, looked up once: the folder that holds
// the file and the file's name in it. Every later step (create, rename,
// remove) goes through the open folder, so that another thread's chdir or a
// folder renamed meanwhile cannot redirect the write half-way.

#include "core/files/descriptor.hpp"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace Korvanel::file_formats::detail {

// Which file a descriptor or a name stands for.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
};

inline FileId idOf(const struct stat& status) { return FileId{status.st_dev, status.st_ino}; }

inline bool sameFile(const FileId& one, const FileId& other) {
    return one.device == other.device && one.inode == other.inode;
}

struct WriteTarget {
    enum class Kind {
        NewFile,      // nothing there yet: a regular file is created
        RegularFile,  // an existing regular file, replaced or rewritten
        InPlace,      // anything else (a FIFO, a device, a link in /proc): opened as it is
    };

    Kind kind = Kind::InPlace;
    // The folder and the name in it; no folder where it is the start of the
    // look-up. A path that names no entry of a folder (such as "dir/" or
    // "..") is kept whole, with no folder.
    UniqueFd folder;
    std::string name;
    // The regular file found.
    FileId file;
};

// Where `path` starts: for a relative path, the current folder, opened
// (O_PATH) so that a later chdir cannot redirect the write; -1 for an
// absolute one. This is all that must happen at the call; throws
// std::ios_base::failure naming `path` when it cannot.
UniqueFd openLookUpStart(const std::filesystem::path& path);

// Looks `path` up from `start` (openLookUpStart, which stays the caller's);
// it may wait on a slow file system, and reads nothing but its arguments, so
// that it can run with the caller's lock released. Symbolic links are followed to the regular file (or
// the place of a new one) that they lead to, each relative to its own folder; a
// link in /proc (where links name open files, /dev/stdout among them), a chain
// of more than 40 links or one that cannot be followed (the system refuses
// another user's link in a sticky folder where it protects links) leaves
// `path` to be opened in place, where the open reports the refusal. Throws
// std::filesystem::filesystem_error "Parent directory does not exist"
// carrying the parent when the folder is missing, and std::ios_base::failure
// naming `path` when it cannot be opened.
WriteTarget lookUpWriteTarget(int start, const std::filesystem::path& path);

}  // namespace Korvanel::file_formats::detail
