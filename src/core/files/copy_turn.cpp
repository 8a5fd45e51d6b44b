#include "core/files/copy_turn.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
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

// Whether the open file `fd` of this process is the file `key` and holds an
// open-file-description lock that reaches its last byte. /proc lists each
// open file's own locks as "lock:\t1: OFDLCK ADVISORY WRITE -1 dev:ino START END".
bool locksTheLastByte(int fd, const FileKey& key) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_dev != key.first || status.st_ino != key.second) return false;
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("lock:", 0) != 0 || line.find(" OFDLCK ") == std::string::npos) continue;
        const std::string end = line.substr(line.find_last_of(' ') + 1);
        if (end == "EOF" || end == std::to_string(std::numeric_limits<off_t>::max())) return true;
    }
    return false;
}

// Whether the lock that keeps `fd` from locking its last byte is one of the
// calling process: a POSIX lock shows its process; an open-file-description
// lock shows none, and is this process's when one of its open files holds it.
// A write of this process holds its own only while in the table, which this
// write holds now, so such a lock is the caller's.
bool heldByThisProcess(int fd, const FileKey& key) {
    struct flock inTheWay = lastByte(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &inTheWay) != 0 || inTheWay.l_type == F_UNLCK) return false;
    if (inTheWay.l_pid == ::getpid()) return true;
    if (inTheWay.l_pid != -1) return false;
    DIR* const open = ::opendir("/proc/self/fd");
    if (open == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(open)) {
        const int other = std::atoi(entry->d_name);
        if (other != fd && other != ::dirfd(open) && entry->d_name[0] != '.' && locksTheLastByte(other, key)) {
            found = true;
            break;
        }
    }
    ::closedir(open);
    return found;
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
            if (heldByThisProcess(fd, FileKey(device_, inode_))) return;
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
