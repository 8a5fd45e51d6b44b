#include "core/files/output_file.hpp"

#include "core/files/content_copy.hpp"
#include "core/files/copy_turn.hpp"
#include "core/files/file_attributes.hpp"
#include "core/files/temporary_file.hpp"
#include "core/files/write_target.hpp"

#include <cerrno>
#include <fcntl.h>
#include <ios>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

namespace fs = std::filesystem;

void (*beforeRenameIntoPlace)(int folder, const std::string& temporary, const std::string& target) = nullptr;
void (*afterRenameIntoPlace)(int folder, const std::string& target) = nullptr;
void (*afterLookUp)(int folder, const std::string& name) = nullptr;

namespace {

constexpr int kInPlaceFlags = O_WRONLY | O_CREAT | O_TRUNC;

// Look-ups of a name that comes or goes before the open, before the write
// gives up.
constexpr int kMaxLookUps = 40;

constexpr std::string_view kEarlierKept = " (the earlier file is kept as it was)";

std::string_view whatIsLeft(Left left) {
    switch (left) {
        case Left::AsItWas: return kEarlierKept;
        case Left::Empty: return " (the file is left empty)";
        case Left::Incomplete: break;
    }
    return " (the file is left incomplete)";
}

std::string systemMessage(int error) { return std::generic_category().message(error); }

// Whether nothing put in `folder` can be renamed or removed again (an
// append-only folder): a temporary file there would stay.
bool keepsEveryEntry(int folder) {
    struct statx status {};
    if (::statx(folder, "", AT_EMPTY_PATH, 0, &status) != 0) return false;
    return (status.stx_attributes & status.stx_attributes_mask & STATX_ATTR_APPEND) != 0;
}

void runUnlocked(const Wait& wait, const std::function<void()>& work) {
    (wait.caller != nullptr ? *wait.caller : noCallerHooks()).runUnlocked(work);
}

FileId idOfOpen(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? idOf(status) : FileId{};
}

}  // namespace

OutputFile::OutputFile(const fs::path& path, const Wait& wait)
    : path_(path), wait_(wait), start_(openLookUpStart(path_)) {
    // Only the start must be taken at the call, with the caller's lock held;
    // the look-up may wait on a slow file system, and runs with it released.
    runUnlocked(wait, [&] {
        for (int lookUps = 1;; ++lookUps) {
            WriteTarget target = lookUpWriteTarget(start_.get(), path_);
            if (open(target)) return;
            // Another program changes the name as fast as it is looked up.
            if (lookUps == kMaxLookUps) {
                throw FileError("Cannot open " + quoted(path_) + " for writing: the name changed at each of " +
                                std::to_string(kMaxLookUps) + " look-ups");
            }
        }
    });
}

OutputFile::~OutputFile() { abandon(); }

int OutputFile::folder() const noexcept {
    if (folder_.get() >= 0) return folder_.get();
    return start_.get() >= 0 ? start_.get() : AT_FDCWD;
}

void OutputFile::write(const char* data, std::size_t size) const {
    // The content goes elsewhere until complete wherever there is an earlier file.
    std::string_view noRoomNote = earlier_.get() >= 0 ? kEarlierKept : std::string_view();
    if (!stagingNote_.empty()) noRoomNote = stagingNote_;
    writeAll(file_, data, size, path_, wait_, noRoomNote);
}

OpenFile OutputFile::openTarget(int flags) const {
    return openFile(folder(), name_, path_, flags, "writing", wait_);
}

std::optional<OpenFile> OutputFile::openUnlessChanged(int flags, std::errc changed) const {
    try {
        return openTarget(flags);
    } catch (const std::ios_base::failure& error) {
        if (error.code() != changed) throw;
        return std::nullopt;
    }
}

bool OutputFile::open(WriteTarget& target) {
    folder_ = std::move(target.folder);
    name_ = std::move(target.name);
    if (afterLookUp != nullptr) afterLookUp(folder(), name_);
    switch (target.kind) {
        case WriteTarget::Kind::NewFile: {
            if (keepsEveryEntry(folder())) {
                // Neither a temporary file nor a target that fails could be
                // removed: the target gets its name once the content is complete.
                stageUnnamedInFolder(0666, Kind::LinkedIntoPlace);
                return true;
            }
            file_.fd = createBeside(folder(), name_, 0666, temporary_);
            if (file_.fd.get() >= 0) {
                staged_ = idOfOpen(file_.fd.get());
                kind_ = Kind::Replacement;
                return true;
            }
            // The folder takes no temporary file: the target itself, new.
            temporary_.clear();
            std::optional<OpenFile> created = openUnlessChanged(O_WRONLY | O_CREAT | O_EXCL, std::errc::file_exists);
            if (!created) return false;
            file_ = std::move(*created);
            kind_ = Kind::NewInPlace;
            return true;
        }
        case WriteTarget::Kind::RegularFile: return openBesideEarlier(target.file);
        case WriteTarget::Kind::InPlace: break;
    }
    file_ = openTarget(kInPlaceFlags);
    kind_ = Kind::InPlaceStream;
    return true;
}

bool OutputFile::openBesideEarlier(const FileId& found) {
    // Opened for writing at once: the write fails here where open(path, "w")
    // would. O_CREAT as there: where the system protects them
    // (fs.protected_regular), another user's file in a sticky world-writable
    // folder is then refused.
    std::optional<OpenFile> opened =
        openUnlessChanged(O_WRONLY | O_CREAT | O_NOCTTY | O_NOFOLLOW, std::errc::too_many_symbolic_link_levels);
    if (!opened) return false;
    OpenFile& earlier = *opened;
    const struct stat status = earlier.status;
    if (earlier.mayWait) {
        // Replaced by a FIFO or device since the look-up: written as it is.
        file_ = std::move(earlier);
        kind_ = Kind::InPlaceStream;
        return true;
    }
    if (!sameFile(idOf(status), found)) return false;
    earlier_ = std::move(earlier.fd);
    earlierMode_ = status.st_mode;
    earlierId_ = idOf(status);
    if (keepsEveryEntry(folder())) {
        stageUnnamedInFolder(0600, Kind::CopyIntoTarget);
        return true;
    }
    // With no permission bits: until it has all that narrows access to the
    // earlier file, nobody but its writer may open it (a descriptor opened
    // meanwhile would stay open once it narrows).
    UniqueFd beside = createBeside(folder(), name_, 0, temporary_);
    if (beside.get() >= 0) {
        struct stat besideStatus {};
        const bool known = ::fstat(beside.get(), &besideStatus) == 0;
        if (known && carryOverAttributes(earlier_.get(), status, beside.get(), besideStatus)) {
            file_.fd = std::move(beside);
            staged_ = idOf(besideStatus);
            kind_ = Kind::Replacement;
            return true;
        }
        // Not all of the earlier file carries over: the content waits here,
        // without a name, and goes into the earlier file at the end.
        if (known && names(temporary_, idOf(besideStatus))) ::unlinkat(folder(), temporary_.c_str(), 0);
        temporary_.clear();
        file_.fd = std::move(beside);
        kind_ = Kind::CopyIntoTarget;
        return true;
    }
    stageInTemporaryFolder(errno);
    return true;
}

void OutputFile::stageUnnamedInFolder(mode_t mode, Kind kind) {
    file_.fd = createUnnamedIn(folder(), mode);
    if (file_.fd.get() >= 0) {
        kind_ = kind;
        return;
    }
    // Nothing named may stay beside the target either.
    stageInTemporaryFolder(EPERM);
}

void OutputFile::stageInTemporaryFolder(int besideError) {
    temporary_.clear();
    const fs::path staging = temporaryFolder();
    file_.fd = createUnnamedTemporary(staging);
    if (file_.fd.get() < 0) {
        const int error = errno;
        throw FileError("Cannot write " + quoted(path_) + ": its folder takes no temporary file (" +
                        systemMessage(besideError) + "), nor does the temporary folder " + quoted(staging) + " (" +
                        systemMessage(error) + ")");
    }
    kind_ = Kind::CopyIntoTarget;
    // Room that lacks there is not the target's: a failure for it names the folder.
    stagingNote_ = " in the temporary folder " + quoted(staging);
    if (earlier_.get() >= 0) stagingNote_ += kEarlierKept;
}

void OutputFile::commit() {
    if (finished_) return;
    switch (kind_) {
        case Kind::Replacement: commitReplacement(); break;
        case Kind::CopyIntoTarget:
            if (earlier_.get() < 0) commitNewTarget();
            copyIntoEarlier(file_.fd.get());
            break;
        case Kind::LinkedIntoPlace:
            if (const int error = linkUnnamed(file_.fd.get(), folder(), name_)) fail("Error creating ", error);
            if (const int error = file_.fd.close()) fail("Error closing ", error);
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
    // Should the rename be refused, the content is copied from this
    // descriptor: by then the temporary name may stand for another file.
    const UniqueFd staged(::fcntl(file_.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (staged.get() < 0) fail("Error writing ", errno);
    if (const int error = file_.fd.close()) fail("Error closing ", error);
    if (beforeRenameIntoPlace != nullptr) beforeRenameIntoPlace(folder(), temporary_, name_);
    if (::renameat(folder(), temporary_.c_str(), folder(), name_.c_str()) == 0) {
        // Whoever may rename entries of the folder may move or replace the
        // target from now on, as after open(path, "w").
        temporary_.clear();
        if (afterRenameIntoPlace != nullptr) afterRenameIntoPlace(folder(), name_);
        return;
    }
    const int error = errno;
    // Refused for permission (an immutable or another user's target in a
    // sticky folder) or because a file is mounted there (EBUSY) while the path
    // still names the earlier file: the content goes into that file itself.
    // Any other refusal is the write's error.
    if ((error != EPERM && error != EACCES && error != EBUSY) || earlier_.get() < 0 || !names(name_, earlierId_)) {
        fail("Error putting the written file in place of ", error);
    }
    copyIntoEarlier(staged.get());
    if (names(temporary_, staged_)) ::unlinkat(folder(), temporary_.c_str(), 0);
    temporary_.clear();
}

void OutputFile::commitNewTarget() {
    // The content waited in the temporary folder (a folder that keeps every
    // entry, on a file system without files that have no name): a target
    // created now stays, so only where its content fits.
    struct stat staged {};
    if (::fstat(file_.fd.get(), &staged) != 0) fail("Error writing ", errno);
    if (const int error = checkRoom(folder(), staged.st_size, 0)) fail("Error creating ", error);
    earlier_ = openTarget(O_WRONLY | O_CREAT | O_EXCL).fd;
}

void OutputFile::copyIntoEarlier(int staged) {
    ContentCopy copied;
    {
        // Another write of this process copying into the same file meanwhile
        // would mix the two contents: one at a time.
        const CopyTurn turn(earlier_.get(), wait_);
        copied = copyContentInto(staged, earlier_.get());
    }
    if (copied.error != 0) {
        failWith("Error writing " + quoted(path_) + ": " + systemMessage(copied.error) +
                 std::string(whatIsLeft(copied.left)));
    }
    // Only the owner may; for another user the system cleared them on purpose.
    restoreSpecialBits(earlier_.get(), earlierMode_);
    if (const int error = earlier_.close()) fail("Error closing ", error);
}

bool OutputFile::names(const std::string& name, const FileId& id) const noexcept {
    struct stat there {};
    return ::fstatat(folder(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(idOf(there), id);
}

void OutputFile::fail(const char* step, int error) {
    failWith(step + quoted(path_) + ": " + systemMessage(error));
}

void OutputFile::failWith(const std::string& message) {
    abandon();
    throw FileError(message);
}

void OutputFile::abandon(std::string_view streamStart) noexcept {
    if (finished_) return;
    finished_ = true;
    switch (kind_) {
        case Kind::InPlaceStream:
            if (!streamStart.empty()) writeWithoutWaiting(file_, streamStart.data(), streamStart.size());
            break;
        case Kind::Replacement:
            if (!temporary_.empty() && names(temporary_, staged_)) ::unlinkat(folder(), temporary_.c_str(), 0);
            break;
        case Kind::NewInPlace:
            // Only the file this write created, should another have taken its place.
            if (names(name_, idOfOpen(file_.fd.get()))) ::unlinkat(folder(), name_.c_str(), 0);
            break;
        case Kind::CopyIntoTarget:
        case Kind::LinkedIntoPlace: break;  // the staged content has no name
    }
    file_.fd.close();
    earlier_.close();
}

}  // namespace Korvanel::file_formats::detail
