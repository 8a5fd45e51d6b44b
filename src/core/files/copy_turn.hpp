#pragma once

// Writes that copy into one file take turns, so that two contents never mix.

#include "core/files/descriptor.hpp"

#include <sys/types.h>

namespace Korvanel::file_formats::detail {

// One write's turn at copying into a file, held until destroyed. A write of
// this process waits for it through a table of the files being copied into;
// a write of another process through the turn's lock: an open-file-description
// write lock on exactly the last byte that a file offset can name, beyond any
// content and never met by flock(). A child forked amid a copy of its parent
// starts with an empty table: it waits for that copy through its lock alone.
//
// Only a lock of that very shape is waited for. A write lock needs a
// descriptor open for writing, so one who may only read the file cannot take
// it; any other lock that stands in the way (another program's, of any kind,
// range or mode, or one the caller shares with the children it forked) lets
// the write go ahead without the lock, as open() would. Writes of this process
// still take turns then. Writes of different processes may mix: a write that
// went ahead holds no turn, and the system shows one lock in the way, so that
// one covering the byte may hide another write's turn.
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
