#include "core/files/content_copy.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/falloc.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

namespace {

constexpr off_t kKernelCopyBlock = off_t{1} << 30;
constexpr std::size_t kBufferBlock = std::size_t{1} << 20;
// The first and the smallest step of a copy that gives its room back as it goes.
constexpr off_t kFirstStep = off_t{1} << 20;
constexpr off_t kSmallestStep = 4096;

bool reservesNothing(int error) { return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }
bool noRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// Reserves room for the bytes [offset, offset + length) of `fd` without
// changing its size; errno of a failure, 0 on success.
int reserve(int fd, off_t offset, off_t length) {
    if (length <= 0) return 0;
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Frees the room of the bytes [offset, offset + length) of `fd`, which then
// read as zeros. Where the file system cannot, later steps find no room.
void giveBack(int fd, off_t offset, off_t length) {
    while (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) != 0 && errno == EINTR) {
    }
}

// Copies the bytes [offset, offset + length) of `from` to the same place in
// `to`; errno of the first failure, 0 on success.
int copyRange(int from, int to, off_t offset, off_t length) {
    const off_t end = offset + length;
    off_t in = offset;
    off_t out = offset;
    while (in < end) {
        const auto block = static_cast<std::size_t>(std::min(end - in, kKernelCopyBlock));
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, block, 0);
        if (copied > 0) continue;
        if (copied == 0) return EIO;  // `from` ended early
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        break;  // no copy between these two files in the kernel: through a buffer
    }
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferBlock]);
    if (in < end && buffer == nullptr) return ENOMEM;
    while (in < end) {
        const ssize_t got = ::pread(from, buffer.get(), static_cast<std::size_t>(std::min<off_t>(end - in, kBufferBlock)), in);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0 ? errno : EIO;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, buffer.get() + done, static_cast<std::size_t>(got - done), in + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return put < 0 ? errno : EIO;
            done += put;
        }
        in += got;
    }
    return 0;
}

// The file system lacks room for all of `from` beside it: the part beyond
// `to`'s size goes first, step by step, each step's room given back by `from`
// at once; then the part that overwrites `to` in place, which needs no more.
// Until then, a failure cuts `to` back to its earlier size.
ContentCopy copyGivingRoomBack(int from, int to, off_t size, off_t earlierSize) {
    const off_t overwritten = std::min(size, earlierSize);
    // Holes in the part overwritten in place need room too.
    if (const int error = reserve(to, 0, overwritten)) return {error, true};
    off_t step = kFirstStep;
    for (off_t offset = earlierSize; offset < size;) {
        const off_t length = std::min(step, size - offset);
        int error = reserve(to, offset, length);
        if (noRoom(error) && step > kSmallestStep) {
            step /= 2;
            continue;
        }
        if (error == 0) error = copyRange(from, to, offset, length);
        if (error != 0) {
            const bool cutBack = ::ftruncate(to, earlierSize) == 0;
            return {error, cutBack};
        }
        giveBack(from, offset, length);
        offset += length;
    }
    if (const int error = copyRange(from, to, 0, overwritten)) return {error, false};
    if (::ftruncate(to, size) != 0) return {errno, false};
    return {};
}

}  // namespace

int checkFreeRoom(int fd, off_t bytes) noexcept {
    struct statvfs status {};
    if (bytes <= 0 || ::fstatvfs(fd, &status) != 0) return 0;
    const auto available = static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
    return available >= static_cast<unsigned long long>(bytes) ? 0 : ENOSPC;
}

ContentCopy copyContentInto(int from, int to) noexcept {
    struct stat source {};
    struct stat target {};
    if (::fstat(from, &source) != 0 || ::fstat(to, &target) != 0) return {errno, true};
    const off_t size = source.st_size;
    const off_t earlierSize = target.st_size;
    int error = reserve(to, 0, size);
    if (reservesNothing(error)) {
        error = checkFreeRoom(to, size - earlierSize);
    } else if (noRoom(error) && source.st_dev == target.st_dev) {
        return copyGivingRoomBack(from, to, size, earlierSize);
    }
    if (error != 0) return {error, true};
    if (const int failed = copyRange(from, to, 0, size)) return {failed, false};
    if (::ftruncate(to, size) != 0) return {errno, false};
    return {};
}

}  // namespace Korvanel::file_formats::detail
