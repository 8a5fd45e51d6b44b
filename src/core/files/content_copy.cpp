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
#include <utility>
#include <vector>

namespace Korvanel::file_formats::detail {

void (*afterRoomReserved)(int to) = nullptr;

namespace {

constexpr off_t kKernelCopyBlock = off_t{1} << 30;
constexpr std::size_t kBufferBlock = std::size_t{1} << 20;
// The first step of a copy that gives its room back as it goes.
constexpr off_t kFirstStep = off_t{1} << 20;
constexpr off_t kUnknownBlock = 4096;

bool reservesNothing(int error) { return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }
bool noRoom(int error) { return error == ENOSPC || error == EDQUOT; }

off_t blocksOf(off_t bytes, off_t block) { return (bytes + block - 1) / block; }
off_t roundUp(off_t bytes, off_t block) { return blocksOf(bytes, block) * block; }
off_t roundDown(off_t bytes, off_t block) { return bytes / block * block; }

// The unit in which the file system of `fd` allocates room.
off_t blockSizeOf(int fd) {
    struct statvfs status {};
    if (::fstatvfs(fd, &status) == 0 && status.f_frsize > 0) return static_cast<off_t>(status.f_frsize);
    return kUnknownBlock;
}

// The holes [start, end) of the first `size` bytes of `fd`, as far as the
// file system tells them apart (one that cannot shows none).
using Ranges = std::vector<std::pair<off_t, off_t>>;

Ranges holesOf(int fd, off_t size) {
    Ranges holes;
    for (off_t at = 0; at < size;) {
        const off_t hole = ::lseek(fd, at, SEEK_HOLE);
        if (hole < 0 || hole >= size) break;
        const off_t data = ::lseek(fd, hole, SEEK_DATA);
        at = data < 0 ? size : std::min(data, size);  // ENXIO: a hole up to the end
        holes.emplace_back(hole, at);
    }
    return holes;
}

// The blocks of pointers that map a file of `blocks` blocks where the file
// system reserves nothing (ext2, ext3: a block of block/4 pointers per
// block/4 blocks, and as many again one level up): an upper bound.
off_t mappingBlocks(off_t blocks, off_t block) {
    const off_t pointers = std::max<off_t>(block / 4, 2);
    off_t count = 0;
    for (off_t level = blocks; level > 1;) {
        level = blocksOf(level, pointers);
        count += level;
    }
    return count;
}

// Where nothing can be reserved: the room that copying `size` bytes over the
// earlier file (`earlier`, with `holes`) may take, in whole blocks. Its holes
// are filled, and what it holds beyond the new end stays until the copy is
// done; of its allocated blocks (st_blocks), only those that surely lie
// before the new end, mapping blocks aside, are overwritten in place.
off_t roomToAllocate(const struct stat& earlier, const Ranges& holes, off_t size, off_t block) {
    const off_t blocks = blocksOf(size, block);
    const off_t earlierBlocks = blocksOf(earlier.st_size, block);
    off_t beyond = std::max<off_t>(earlierBlocks - blocks, 0);
    for (const auto& [start, end] : holes) {
        // Only whole blocks of a hole, and the last one where the hole ends the file.
        const off_t first = std::max(blocksOf(start, block), blocks);
        const off_t last = end == earlier.st_size ? blocksOf(end, block) : end / block;
        beyond -= std::max<off_t>(last - first, 0);
    }
    const off_t allocated = static_cast<off_t>(earlier.st_blocks) * 512 / block;
    const off_t overwritten = std::clamp<off_t>(allocated - mappingBlocks(earlierBlocks, block) - beyond, 0, blocks);
    return (blocks + mappingBlocks(blocks, block) - overwritten) * block;
}

// Where nothing can be reserved: whether the file system of `fd` has `bytes`
// free, quotas unseen; ENOSPC when it has not, else 0.
int checkFreeRoom(int fd, off_t bytes) {
    struct statvfs status {};
    if (bytes <= 0 || ::fstatvfs(fd, &status) != 0) return 0;
    const auto available = static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
    return available >= static_cast<unsigned long long>(bytes) ? 0 : ENOSPC;
}

// Reserves room for the bytes [offset, offset + length) of `fd` without
// changing its size; errno of a failure, 0 on success.
int reserveRoom(int fd, off_t offset, off_t length) {
    if (length <= 0) return 0;
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Frees the room of the bytes [offset, offset + length) of `fd`, which then
// read as zeros. Where the file system cannot, later steps find no room.
void giveBack(int fd, off_t offset, off_t length) {
    if (length <= 0) return;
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

// The earlier file that a copy goes into, and what the copy reserved there,
// so that a failure before its first byte changed gives all of it back.
class EarlierFile {
public:
    EarlierFile(int fd, const struct stat& status)
        : fd_(fd), size_(status.st_size), blocks_(status.st_blocks), holes_(holesOf(fd, size_)) {}

    int fd() const { return fd_; }
    off_t size() const { return size_; }
    const Ranges& holes() const { return holes_; }

    // Reserves the bytes [offset, offset + length); errno of a failure.
    int reserve(off_t offset, off_t length) {
        reservedEnd_ = std::max(reservedEnd_, offset + length);
        return reserveRoom(fd_, offset, length);
    }

    // The earlier file as it was: its size, and its holes and everything
    // beyond its end without room again. `error` fails the copy. Only room
    // that still reads as a hole is given back, and the end only where the
    // size is still the earlier one: bytes that another program wrote
    // meanwhile stay.
    ContentCopy restore(int error) const {
        struct stat now {};
        if (::fstat(fd_, &now) != 0) return {error, true};
        if (now.st_size == size_ && now.st_blocks == blocks_) {
            return {error, true};  // nothing was reserved (or the file system took it back)
        }
        bool cutBack = true;
        if (reservedEnd_ > size_ && now.st_size == size_) {
            // Also frees the blocks that a reservation kept beyond the end.
            cutBack = ::ftruncate(fd_, size_) == 0;
            giveBack(fd_, size_, reservedEnd_ - size_);
        }
        if (holes_.empty()) return {error, cutBack};
        const off_t block = blockSizeOf(fd_);
        Ranges stillHoles;
        try {
            stillHoles = holesOf(fd_, size_);
        } catch (const std::bad_alloc&) {
            return {error, cutBack};  // the bytes are kept; the holes' room is not given back
        }
        auto still = stillHoles.begin();
        for (const auto& [start, end] : holes_) {
            for (; still != stillHoles.end() && still->first < end; ++still) {
                const off_t from = std::max(start, still->first);
                const off_t to = std::min(end, still->second);
                // A hole that ends the file takes its last block along.
                if (from < to) giveBack(fd_, from, (to == size_ ? roundUp(to, block) : to) - from);
                if (still->second > end) break;
            }
        }
        return {error, cutBack};
    }

private:
    int fd_;
    off_t size_;
    blkcnt_t blocks_;
    Ranges holes_;
    off_t reservedEnd_ = 0;
};

// The file system lacks room for all of `from` beside it: the part beyond
// `to`'s size goes first, step by step, each step's room given back by `from`
// at once, in whole blocks; then the part that overwrites `to` in place,
// which needs no more. Until then, a failure leaves `to` as it was.
ContentCopy copyGivingRoomBack(int from, EarlierFile& to, off_t size) {
    const int toFd = to.fd();
    const off_t earlierSize = to.size();
    const off_t overwritten = std::min(size, earlierSize);
    // Holes in the part overwritten in place need room too.
    if (const int error = to.reserve(0, overwritten)) return to.restore(error);
    const off_t block = blockSizeOf(toFd);
    off_t step = std::max(kFirstStep, block);
    // The block that holds the earlier end is needed until the end.
    off_t givenBack = roundUp(earlierSize, block);
    for (off_t offset = earlierSize; offset < size;) {
        // Each step but the last ends on a block boundary.
        const off_t end = std::min(size, roundDown(offset + step, block));
        int error = to.reserve(offset, end - offset);
        if (noRoom(error) && step > block) {
            step = std::max(step / 2, block);
            continue;
        }
        if (error == 0) error = copyRange(from, toFd, offset, end - offset);
        if (error != 0) return to.restore(error);
        const off_t copied = end == size ? roundUp(size, block) : end;
        if (copied > givenBack) {
            giveBack(from, givenBack, copied - givenBack);
            givenBack = copied;
        }
        offset = end;
    }
    if (const int error = copyRange(from, toFd, 0, overwritten)) return {error, false};
    if (::ftruncate(toFd, size) != 0) return {errno, false};
    return {};
}

}  // namespace

int checkRoomForNewFile(int folder, off_t size) noexcept {
    const off_t block = blockSizeOf(folder);
    const off_t blocks = blocksOf(size, block);
    return checkFreeRoom(folder, (blocks + mappingBlocks(blocks, block)) * block);
}

ContentCopy copyContentInto(int from, int to) noexcept {
    struct stat source {};
    struct stat target {};
    if (::fstat(from, &source) != 0 || ::fstat(to, &target) != 0) return {errno, true};
    const off_t size = source.st_size;
    try {
        EarlierFile earlier(to, target);
        int error = earlier.reserve(0, size);
        if (afterRoomReserved != nullptr) afterRoomReserved(to);
        if (reservesNothing(error)) {
            error = checkFreeRoom(to, roomToAllocate(target, earlier.holes(), size, blockSizeOf(to)));
            if (error != 0) return {error, true};
        } else if (noRoom(error) && source.st_dev == target.st_dev) {
            return copyGivingRoomBack(from, earlier, size);
        } else if (error != 0) {
            return earlier.restore(error);
        }
    } catch (const std::bad_alloc&) {
        return {ENOMEM, true};  // the holes of the earlier file, before anything was reserved
    }
    if (const int failed = copyRange(from, to, 0, size)) return {failed, false};
    if (::ftruncate(to, size) != 0) return {errno, false};
    return {};
}

}  // namespace Korvanel::file_formats::detail
