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
// the copy). Where the file system reserves nothing, its free room is checked
// instead. A failure for room, or any failure before the first byte of `to`
// changed, leaves `to` as it was; only a later failure (an I/O error) leaves
// it part-written, which `earlierKept` then says.
ContentCopy copyContentInto(int from, int to) noexcept;

// Where nothing can be reserved: whether the file system of `fd` (a file or a
// folder) has `bytes` free, quotas unseen; ENOSPC when it has not, else 0.
int checkFreeRoom(int fd, off_t bytes) noexcept;

}  // namespace Korvanel::file_formats::detail
