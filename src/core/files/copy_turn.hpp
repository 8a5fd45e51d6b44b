#pragma once

// Writes that copy into one file take turns, so that two contents never mix.

#include "core/files/descriptor.hpp"

#include <sys/types.h>

namespace Korvanel::file_formats::detail {

// One write's turn at copying into a file, held until destroyed. A write of
// this process waits for it through a table of the files being copied into,
// a write of another process through an open-file-description lock on the
// last byte that a file offset can name: beyond any content, and never met by
// flock(). A lock that the calling process itself holds there (lockf, or
// fcntl over the whole file, F_OFD_SETLK included) is never waited for; it
// keeps other processes' writes out as well, and the table this process's.
class CopyTurn {
public:
    // Waits for the turn at the file open for writing as `fd`, under `wait`,
    // whose interruption check may throw. On a file system without such
    // locks, only this process's writes take turns.
    CopyTurn(int fd, const Wait& wait);
    CopyTurn(const CopyTurn&) = delete;
    CopyTurn& operator=(const CopyTurn&) = delete;
    // Gives the turn up; `fd` must still be open.
    ~CopyTurn();

private:
    void leaveTable() noexcept;

    int fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool inTable_ = false;
    bool locked_ = false;
};

}  // namespace Korvanel::file_formats::detail
