#include "core/files/output_file.hpp"

#include "core/files/file_attributes.hpp"
#include "core/files/temporary_file.hpp"
#include "core/files/write_target.hpp"

#include <cerrno>
#include <fcntl.h>
#include <ios>
#include <memory>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <system_error>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

namespace fs = std::filesystem;

namespace {

constexpr int kInPlaceFlags = O_WRONLY | O_CREAT | O_TRUNC;
constexpr std::size_t kSendBlock = std::size_t{1} << 30;
constexpr std::size_t kCopyBlock = std::size_t{1} << 20;

std::string systemMessage(int error) { return std::generic_category().message(error); }

// Whether nothing put in `folder` can be renamed or removed again (an
// append-only folder): a temporary file there would stay.
bool keepsEveryEntry(int folder) {
    struct statx status {};
    if (::statx(folder, "", AT_EMPTY_PATH, 0, &status) != 0) return false;
    return (status.stx_attributes & status.stx_attributes_mask & STATX_ATTR_APPEND) != 0;
}

void runUnlocked(const Wait& wait, const std::function<void()>& work) {
    if (wait.caller != nullptr) {
        wait.caller->runUnlocked(work);
    } else {
        work();
    }
}

// Copies all of `from` into `to` from their first bytes on; errno of the first
// failure, 0 on success.
int copyAll(int from, int to) {
    off_t offset = 0;
    for (;;) {
        const ssize_t sent = ::sendfile(to, from, &offset, kSendBlock);
        if (sent == 0) return 0;
        if (sent > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EINVAL && errno != ENOSYS) return errno;
        break;  // no sendfile between these two: copy through a buffer
    }
    const std::unique_ptr<char[]> block(new char[kCopyBlock]);
    for (;;) {
        const ssize_t got = ::pread(from, block.get(), kCopyBlock, offset);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, block.get() + done, static_cast<std::size_t>(got - done), offset + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return put < 0 ? errno : EIO;
            done += put;
        }
        offset += got;
    }
}

}  // namespace

OutputFile::OutputFile(const fs::path& path, const Wait& wait) : path_(path), wait_(wait) {
    // Only this must happen at the call, with the caller's lock held; the
    // look-up may wait on a slow file system, and runs with it released.
    UniqueFd start = openLookUpStart(path_);
    runUnlocked(wait, [&] {
        WriteTarget target = lookUpWriteTarget(std::move(start), path_);
        open(target);
    });
}

OutputFile::~OutputFile() { abandon(); }

int OutputFile::folder() const noexcept { return folder_.get() >= 0 ? folder_.get() : AT_FDCWD; }

OpenFile OutputFile::openTarget(int flags) const {
    return openFile(folder(), name_, path_, flags, "writing", wait_);
}

void OutputFile::open(WriteTarget& target) {
    folder_ = std::move(target.folder);
    name_ = std::move(target.name);
    switch (target.kind) {
        case WriteTarget::Kind::NewFile: {
            if (keepsEveryEntry(folder())) {
                // Neither a temporary file nor a target that fails could be
                // removed: the target is created once the content is complete.
                stageInTemporaryFolder(EPERM);
                return;
            }
            file_.fd = createBeside(folder(), name_, 0666, temporary_);
            if (file_.fd.get() >= 0) {
                kind_ = Kind::Replacement;
                return;
            }
            // The folder takes no temporary file: the target itself, new.
            temporary_.clear();
            file_ = openTarget(O_WRONLY | O_CREAT | O_EXCL);
            kind_ = Kind::NewInPlace;
            return;
        }
        case WriteTarget::Kind::RegularFile: openBesideEarlier(); return;
        case WriteTarget::Kind::InPlace: break;
    }
    file_ = openTarget(kInPlaceFlags);
    kind_ = Kind::InPlaceStream;
}

void OutputFile::openBesideEarlier() {
    // Opened for writing at once: the write fails here where open(path, "w")
    // would, and the file meant is the one the path names now. O_CREAT as
    // there: where the system protects them (fs.protected_regular), another
    // user's file in a sticky world-writable folder is then refused.
    OpenFile earlier = openTarget(O_WRONLY | O_CREAT | O_NOCTTY);
    struct stat status {};
    if (::fstat(earlier.fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        // Replaced by a FIFO or device since the look-up: written as it is.
        file_ = std::move(earlier);
        kind_ = Kind::InPlaceStream;
        return;
    }
    earlier_ = std::move(earlier.fd);
    earlierMode_ = status.st_mode;
    const bool besideStays = keepsEveryEntry(folder());
    UniqueFd beside = besideStays ? UniqueFd() : createBeside(folder(), name_, 0600, temporary_);
    if (beside.get() >= 0) {
        if (carryOverAttributes(earlier_.get(), status, beside.get())) {
            file_.fd = std::move(beside);
            kind_ = Kind::Replacement;
            return;
        }
        // Not all of the earlier file carries over: the content waits here,
        // without a name, and goes into the earlier file at the end.
        ::unlinkat(folder(), temporary_.c_str(), 0);
        temporary_.clear();
        file_.fd = std::move(beside);
        kind_ = Kind::CopyIntoTarget;
        return;
    }
    stageInTemporaryFolder(besideStays ? EPERM : errno);
}

void OutputFile::stageInTemporaryFolder(int besideError) {
    temporary_.clear();
    file_.fd = createUnnamedTemporary();
    if (file_.fd.get() < 0) {
        const int error = errno;
        throw FileError("Cannot write " + quoted(path_) + ": its folder takes no temporary file (" +
                        systemMessage(besideError) + "), nor does the temporary folder (" + systemMessage(error) +
                        ")");
    }
    kind_ = Kind::CopyIntoTarget;
}

void OutputFile::commit() {
    if (finished_) return;
    switch (kind_) {
        case Kind::Replacement: commitReplacement(); break;
        case Kind::CopyIntoTarget:
            if (earlier_.get() < 0) {
                earlier_ = openTarget(O_WRONLY | O_CREAT | O_EXCL).fd;
            }
            copyIntoEarlier(file_.fd.get());
            break;
        case Kind::NewInPlace:
        case Kind::InPlaceStream:
            if (const int error = file_.fd.close()) fail("Error closing ", error);
            break;
    }
    finished_ = true;
    file_.fd.close();
    earlier_.close();
}

void OutputFile::commitReplacement() {
    if (!restoreSpecialBits(file_.fd.get(), earlierMode_)) fail("Error writing ", errno);
    if (const int error = file_.fd.close()) fail("Error closing ", error);
    if (::renameat(folder(), temporary_.c_str(), folder(), name_.c_str()) == 0) return;
    const int error = errno;
    // Refused (a sticky folder, an earlier file that is another user's): the
    // content goes into the earlier file itself.
    if (earlier_.get() < 0) fail("Error putting the written file in place of ", error);
    const UniqueFd staged(::openat(folder(), temporary_.c_str(), O_RDONLY | O_CLOEXEC));
    if (staged.get() < 0) fail("Error putting the written file in place of ", error);
    copyIntoEarlier(staged.get());
    ::unlinkat(folder(), temporary_.c_str(), 0);
}

void OutputFile::lockEarlier() {
    // Another write copying into the same file meanwhile would mix the two
    // contents: one at a time.
    while (::flock(earlier_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return;  // a file system without locks
        pauseBeforeRetry(wait_);
    }
}

void OutputFile::copyIntoEarlier(int staged) {
    lockEarlier();
    if (::ftruncate(earlier_.get(), 0) != 0) fail("Error writing ", errno);
    if (const int error = copyAll(staged, earlier_.get())) {
        // Part of the content may have gone in: never leave it as if complete.
        [[maybe_unused]] const int emptied = ::ftruncate(earlier_.get(), 0);
        abandon();
        throw FileError("Error writing " + quoted(path_) + ": " + systemMessage(error) + " (the file is left empty)");
    }
    // Only the owner may; for another user the system cleared them on purpose.
    restoreSpecialBits(earlier_.get(), earlierMode_);
    if (const int error = earlier_.close()) fail("Error closing ", error);
}

void OutputFile::fail(const char* step, int error) {
    abandon();
    throw FileError(step + quoted(path_) + ": " + systemMessage(error));
}

void OutputFile::abandon(std::string_view streamStart) noexcept {
    if (finished_) return;
    finished_ = true;
    switch (kind_) {
        case Kind::InPlaceStream:
            if (!streamStart.empty()) writeWithoutWaiting(file_, streamStart.data(), streamStart.size());
            break;
        case Kind::Replacement:
            if (!temporary_.empty()) ::unlinkat(folder(), temporary_.c_str(), 0);
            break;
        case Kind::NewInPlace: {
            // Only the file this write created, should another have taken its place.
            struct stat written {};
            struct stat there {};
            if (::fstat(file_.fd.get(), &written) == 0 && ::fstatat(folder(), name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                written.st_dev == there.st_dev && written.st_ino == there.st_ino) {
                ::unlinkat(folder(), name_.c_str(), 0);
            }
            break;
        }
        case Kind::CopyIntoTarget: break;  // the staged content has no name
    }
    file_.fd.close();
    earlier_.close();
}

}  // namespace Korvanel::file_formats::detail
