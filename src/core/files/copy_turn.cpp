#include "core/files/copy_turn.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Korvanel::file_formats::detail {

namespace {

using FileKey = std::pair<dev_t, ino_t>;

// The files that writes of this process copy into now.
struct CopiedFiles {
    std::mutex mutex;
    std::vector<FileKey> keys;
};

CopiedFiles& copiedFiles() {
    static CopiedFiles files;
    return files;
}

struct flock lastByte(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = std::numeric_limits<off_t>::max();
    lock.l_len = 1;
    return lock;
}

// Whether the lock that keeps `fd` from locking its last byte is one of the
// calling process (a POSIX lock; an open-file-description lock shows no
// process).
bool heldByThisProcess(int fd) {
    struct flock inTheWay = lastByte(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &inTheWay) == 0 && inTheWay.l_type != F_UNLCK && inTheWay.l_pid == ::getpid();
}

}  // namespace

CopyTurn::CopyTurn(int fd, const Wait& wait) : fd_(fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;  // a closed descriptor: the copy fails anyway
    device_ = status.st_dev;
    inode_ = status.st_ino;
    CopiedFiles& files = copiedFiles();
    for (;;) {
        {
            const std::lock_guard<std::mutex> guard(files.mutex);
            if (std::find(files.keys.begin(), files.keys.end(), FileKey(device_, inode_)) == files.keys.end()) {
                files.keys.emplace_back(device_, inode_);
                inTable_ = true;
                break;
            }
        }
        pauseBeforeRetry(wait);
    }
    try {
        for (;;) {
            struct flock lock = lastByte(F_WRLCK);
            if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
                locked_ = true;
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EACCES) return;  // no such locks here
            if (heldByThisProcess(fd)) return;
            pauseBeforeRetry(wait);
        }
    } catch (...) {
        leaveTable();
        throw;
    }
}

CopyTurn::~CopyTurn() {
    if (locked_) {
        struct flock lock = lastByte(F_UNLCK);
        ::fcntl(fd_, F_OFD_SETLK, &lock);
    }
    leaveTable();
}

void CopyTurn::leaveTable() noexcept {
    if (!inTable_) return;
    inTable_ = false;
    CopiedFiles& files = copiedFiles();
    const std::lock_guard<std::mutex> guard(files.mutex);
    const auto found = std::find(files.keys.begin(), files.keys.end(), FileKey(device_, inode_));
    if (found != files.keys.end()) files.keys.erase(found);
}

}  // namespace Korvanel::file_formats::detail
