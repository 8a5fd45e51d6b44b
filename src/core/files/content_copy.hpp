#pragma once

// Copies a complete content into an earlier file in place, as open(path, "w")
// and one write would, once the file system shows room for it.

#include <sys/types.h>

namespace Korvanel::file_formats::detail {

// What a failed copy left of the earlier file.
enum class Left { AsItWas, Empty, Incomplete };

struct ContentCopy {
    int error = 0;  // errno of the failure; 0 when the copy is done
    Left left = Left::AsItWas;
};

// Whether the free room that the file system of `fd` shows (statvfs) holds
// `size` bytes in whole blocks and the blocks that map them, once `freed`
// blocks of 512 bytes (st_blocks of a file that is cut) are given back;
// ENOSPC when it does not, else 0 (also where it shows no size). Quotas are
// not seen.
int checkRoom(int fd, off_t size, blkcnt_t freed) noexcept;

// Makes the file open as `to` hold exactly the bytes of the file open as
// `from`: where checkRoom counts room for them (`to`'s blocks freed), `to` is
// cut and the bytes copied. A failure before the cut leaves `to` as it was;
// one after it, empty where it can be emptied.
ContentCopy copyContentInto(int from, int to) noexcept;

// Run by copyContentInto once the room is checked, before the cut: tests play
// another program taking the room there. Null otherwise.
extern void (*afterRoomChecked)(int to);

}  // namespace Korvanel::file_formats::detail
