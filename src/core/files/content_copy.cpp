#include "core/files/content_copy.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

void (*afterRoomChecked)(int to) = nullptr;

namespace {

constexpr off_t kKernelCopyBlock = off_t{1} << 30;
constexpr std::size_t kBufferBlock = std::size_t{1} << 20;

off_t blocksOf(off_t bytes, off_t block) { return (bytes + block - 1) / block; }

// The blocks of pointers that map a file of `blocks` blocks where blocks are
// mapped one by one (ext2, ext3: a block of block/4 pointers per block/4
// blocks, and as many again one level up): an upper bound for extents.
off_t mappingBlocks(off_t blocks, off_t block) {
    const off_t pointers = std::max<off_t>(block / 4, 2);
    off_t count = 0;
    for (off_t level = blocks; level > 1;) {
        level = blocksOf(level, pointers);
        count += level;
    }
    return count;
}

// Copies the first `size` bytes of `from` to `to`; errno of the first
// failure, 0 on success.
int copyBytes(int from, int to, off_t size) {
    off_t in = 0;
    off_t out = 0;
    while (in < size) {
        const auto block = static_cast<std::size_t>(std::min(size - in, kKernelCopyBlock));
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, block, 0);
        if (copied > 0) continue;
        if (copied == 0) return EIO;  // `from` ended early
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        break;  // no copy between these two files in the kernel: through a buffer
    }
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferBlock]);
    if (in < size && buffer == nullptr) return ENOMEM;
    while (in < size) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(size - in, kBufferBlock));
        const ssize_t got = ::pread(from, buffer.get(), wanted, in);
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

// What a failure after the cut leaves of `to`: emptied where it can be.
Left emptied(int to) { return ::ftruncate(to, 0) == 0 ? Left::Empty : Left::Incomplete; }

}  // namespace

int checkRoom(int fd, off_t size, blkcnt_t freed) noexcept {
    struct statvfs status {};
    // A file system that shows no size (ramfs, some FUSE ones) shows no room
    // either: the write goes ahead as open() and one write would.
    if (::fstatvfs(fd, &status) != 0 || status.f_frsize == 0 || status.f_blocks == 0) return 0;
    const auto block = static_cast<off_t>(status.f_frsize);
    const off_t blocks = blocksOf(size, block);
    const long long needed = static_cast<long long>(blocks + mappingBlocks(blocks, block)) * block -
                             static_cast<long long>(freed) * 512;
    const auto available = static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
    return needed <= 0 || static_cast<unsigned long long>(needed) <= available ? 0 : ENOSPC;
}

ContentCopy copyContentInto(int from, int to) noexcept {
    struct stat source {};
    struct stat target {};
    if (::fstat(from, &source) != 0 || ::fstat(to, &target) != 0) return {errno, Left::AsItWas};
    if (const int error = checkRoom(to, source.st_size, target.st_blocks)) return {error, Left::AsItWas};
    if (afterRoomChecked != nullptr) afterRoomChecked(to);
    if (::ftruncate(to, 0) != 0) {
        const int error = errno;
        // Refused as a whole where the size is still the earlier one.
        struct stat now {};
        if (::fstat(to, &now) == 0 && now.st_size == target.st_size) return {error, Left::AsItWas};
        return {error, emptied(to)};
    }
    if (const int error = copyBytes(from, to, source.st_size)) return {error, emptied(to)};
    return {};
}

}  // namespace Korvanel::file_formats::detail
