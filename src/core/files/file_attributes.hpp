#pragma once

// What a file is besides its content: owner, group, mode bits, extended
// attributes (access control lists among them) and flags (chattr).

#include <sys/stat.h>

namespace Korvanel::file_formats::detail {

// Gives the new, still empty file open as `to`, whose status is `toStatus`,
// the owner, group, mode bits (special bits included), extended attributes
// and flags (no dump, no atime, no copy-on-write, ...) of the file open as
// `from`, whose status is `fromStatus`; attributes that `from` lacks are
// removed from `to`, and so are flags where the system allows it. `to` must
// have been made with no permission bits: until its last step it lets nobody
// but its owner open it, and only once the owner is `from`'s and every
// attribute that narrows access is in place are the access control list and
// the mode bits widened to what `from` grants. Returns whether `to` now has
// all of them: false where the system refuses any (an ordinary user cannot
// give a file away, nor set the setgid bit of a group it is not in, nor a
// flag that needs privilege); `to` then grants no more than it did. A file
// system without flags has none to keep.
bool carryOverAttributes(int from, const struct stat& fromStatus, int to, const struct stat& toStatus) noexcept;

// Run by carryOverAttributes after each step that changes `to`, with its
// descriptor: tests try to open the file there as another user. Null
// otherwise.
extern void (*afterAttributeStep)(int to);

// Gives the file open as `fd` the setuid and setgid bits of `mode` again,
// which a write by an unprivileged process clears. Returns false where the
// system refuses (only the owner may set them).
bool restoreSpecialBits(int fd, mode_t mode) noexcept;

}  // namespace Korvanel::file_formats::detail
