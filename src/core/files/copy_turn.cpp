#include "core/files/copy_turn.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Korvanel::file_formats::detail {

namespace {

using FileKey = std::pair<dev_t, ino_t>;

// The files that writes of this process copy into now.
struct CopiedFiles {
    CopiedFiles() { ::pthread_atfork(holdAcrossFork, letGoInParent, letGoInChild); }

    std::mutex mutex;
    std::vector<FileKey> keys;

private:
    // A child has none of its parent's threads, so none of their copies: it
    // starts with an empty table, which no other thread held at the fork.
    static void holdAcrossFork();
    static void letGoInParent();
    static void letGoInChild();
};

CopiedFiles& copiedFiles() {
    static CopiedFiles files;
    return files;
}

void CopiedFiles::holdAcrossFork() { copiedFiles().mutex.lock(); }

void CopiedFiles::letGoInParent() { copiedFiles().mutex.unlock(); }

void CopiedFiles::letGoInChild() {
    copiedFiles().keys.clear();
    copiedFiles().mutex.unlock();
}

// The lock of a write's turn, or its release.
struct flock turnLock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = std::numeric_limits<off_t>::max();
    lock.l_len = 1;
    return lock;
}

// Whether `lock`, as F_OFD_GETLK shows it, is another write's turn: an
// open-file-description write lock (which shows no process) of the turn's
// byte alone, which reaches to the end of any file (shown as length 0).
bool isAnotherWritesTurn(const struct flock& lock) {
    return lock.l_type == F_WRLCK && lock.l_pid == -1 && lock.l_start == std::numeric_limits<off_t>::max();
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
            struct flock lock = turnLock(F_WRLCK);
            if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
                locked_ = true;
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EACCES) return;  // no such locks here
            struct flock inTheWay = turnLock(F_WRLCK);
            if (::fcntl(fd, F_OFD_GETLK, &inTheWay) != 0) return;
            if (inTheWay.l_type == F_UNLCK) continue;  // given up meanwhile
            // Any other lock: go ahead as open() would, without the lock.
            if (!isAnotherWritesTurn(inTheWay)) return;
            pauseBeforeRetry(wait);
        }
    } catch (...) {
        leaveTable();
        throw;
    }
}

CopyTurn::~CopyTurn() {
    if (locked_) {
        struct flock lock = turnLock(F_UNLCK);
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
