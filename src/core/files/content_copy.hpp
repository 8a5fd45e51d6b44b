#pragma once

// Copies a complete content into an earlier file in place, touching the
// earlier file only once the content is sure to fit.

#include <sys/types.h>

namespace Korvanel::file_formats::detail {

struct ContentCopy {
    int error = 0;              // errno of the failure; 0 when the copy is done
    bool earlierKept = true;    // after a failure: the earlier file is as it was
};

// Makes the file open as `to` hold exactly the bytes of the file open as
// `from` (both regular files; `from` readable and writable, `to` writable).
// Room for the whole content is reserved first (fallocate, which also sees
// quotas); where there is not enough and both files share a file system,
// `from` gives its room back as its bytes are copied (holes punched behind
// the copy, in whole blocks). Where the file system reserves nothing, its
// free room must hold every block that the copy may allocate in `to` (its
// holes filled, `from` kept whole). A failure for room, or any failure before
// the first byte of `to` changed, leaves `to` as it was, its size, bytes and
// holes, and gives back all that was reserved; only a later failure (an I/O
// error) leaves it part-written, which `earlierKept` then says.
ContentCopy copyContentInto(int from, int to) noexcept;

// Run by copyContentInto once it tried to reserve room in `to`, before
// anything else: tests play another program writing the file there. Null
// otherwise.
extern void (*afterRoomReserved)(int to);

// Where nothing can be reserved: whether the file system of `folder` has room
// for a new file of `size` bytes (whole blocks, and those that map them),
// quotas unseen; ENOSPC when it has not, else 0.
int checkRoomForNewFile(int folder, off_t size) noexcept;

}  // namespace Korvanel::file_formats::detail
