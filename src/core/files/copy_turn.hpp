#pragma once

// Writes of this process that copy into one file take turns, so that two
// contents never mix. Writes of different processes are not kept apart, as
// with open(): no lock of any program makes a write wait.

#include "core/files/descriptor.hpp"

#include <sys/types.h>

namespace Korvanel::file_formats::detail {

// One write's turn at copying into a file, held until destroyed, through a
// table of the files that writes of this process copy into. A child forked
// amid a copy starts with an empty table: it waits for nobody.
class CopyTurn {
public:
    // Waits for the turn at the file open as `fd`, under `wait`, whose
    // interruption check may throw.
    CopyTurn(int fd, const Wait& wait);
    CopyTurn(const CopyTurn&) = delete;
    CopyTurn& operator=(const CopyTurn&) = delete;
    // Gives the turn up.
    ~CopyTurn();

private:
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool inTable_ = false;
};

}  // namespace Korvanel::file_formats::detail
