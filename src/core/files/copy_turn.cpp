#include "core/files/copy_turn.hpp"

#include <algorithm>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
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

}  // namespace

CopyTurn::CopyTurn(int fd, const Wait& wait) {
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
                return;
            }
        }
        pauseBeforeRetry(wait);
    }
}

CopyTurn::~CopyTurn() {
    if (!inTable_) return;
    CopiedFiles& files = copiedFiles();
    const std::lock_guard<std::mutex> guard(files.mutex);
    const auto found = std::find(files.keys.begin(), files.keys.end(), FileKey(device_, inode_));
    if (found != files.keys.end()) files.keys.erase(found);
}

}  // namespace Korvanel::file_formats::detail
