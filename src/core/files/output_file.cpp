#include "core/files/output_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 100;
// Of the target's name in a temporary name, so that the latter stays short
// enough for the file system.
constexpr std::size_t kKeptNameBytes = 200;

// Whether the link `path` lies in /proc, where links name open files rather
// than paths (/dev/stdout leads to /proc/self/fd/1).
bool isProcessLink(const fs::path& path) {
    std::error_code error;
    const std::string folder = fs::canonical(path.parent_path().empty() ? "." : path.parent_path(), error).string();
    return error || folder == "/proc" || folder.rfind("/proc/", 0) == 0;
}

// What `path` names once its symbolic links are followed, each relative to
// its own folder; nothing when a link cannot be read, lies in /proc, or the
// chain is too long.
std::optional<fs::path> followLinks(fs::path path) {
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        if (hops == kMaxLinkHops || isProcessLink(path)) return std::nullopt;
        std::error_code error;
        const fs::path next = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

std::string randomName() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string name(12, ' ');
    for (char& c : name) c = kAlphabet[pick(source)];
    return name;
}

// Creates a new file beside `target` with `mode` (before the umask) and a
// name nobody else uses; -1 with errno set when that fails.
int createBeside(const fs::path& target, mode_t mode, fs::path& created) {
    const std::string name = target.filename().string().substr(0, kKeptNameBytes);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        created = target.parent_path() / ("." + name + "." + randomName() + ".part");
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool sameFile(const struct stat& a, const struct stat& b) noexcept {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string systemMessage(int error) { return std::generic_category().message(error); }

}  // namespace

OutputFile::OutputFile(const fs::path& path, const Wait& wait) : path_(path) {
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists ? !S_ISREG(status.st_mode) : errno != ENOENT) {
        openInPlace(Kind::InPlaceStream, wait);  // a FIFO or device, or an open that fails
        return;
    }
    // The regular file (or the place of a new one) that the links lead to;
    // where that is not what `path` opens (a link of /proc), write in place.
    const std::optional<fs::path> target = followLinks(path);
    struct stat targetStatus {};
    const bool found = target && ::lstat(target->c_str(), &targetStatus) == 0;
    const bool leadsThere = exists ? found && S_ISREG(targetStatus.st_mode) && sameFile(status, targetStatus)
                                   : target && !found && errno == ENOENT;
    if (!leadsThere || target->filename().empty()) {
        openInPlace(Kind::InPlaceStream, wait);
        return;
    }
    target_ = *target;
    // A file the caller may not write stays as it is (the open reports it).
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        openInPlace(Kind::InPlaceStream, wait);
        return;
    }
    const int fd = createBeside(target_, exists ? 0600 : 0666, temporary_);
    if (fd < 0) {
        openInPlace(Kind::InPlaceRemovable, wait);
        return;
    }
    file_.fd = UniqueFd(fd);
    kind_ = Kind::Replacement;
    if (exists) {
        [[maybe_unused]] const int owned = ::fchown(fd, status.st_uid, status.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, status.st_mode & 0777);
    }
}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::openInPlace(Kind kind, const Wait& wait) {
    file_ = openFile(path_, O_WRONLY | O_CREAT | O_TRUNC, "writing", wait);
    kind_ = kind;
}

void OutputFile::commit() {
    if (finished_) return;
    int error = file_.fd.close();
    const char* step = "Error closing ";
    if (error == 0 && kind_ == Kind::Replacement && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = errno;
        step = "Error putting the written file in place of ";
    }
    if (error != 0) {
        abandon();
        throw FileError(step + quoted(path_) + ": " + systemMessage(error));
    }
    finished_ = true;
}

void OutputFile::abandon(std::string_view streamStart) noexcept {
    if (finished_) return;
    finished_ = true;
    if (kind_ == Kind::InPlaceStream && !streamStart.empty()) {
        writeWithoutWaiting(file_, streamStart.data(), streamStart.size());
    }
    file_.fd.close();
    if (kind_ == Kind::Replacement) {
        ::unlink(temporary_.c_str());
    } else if (kind_ == Kind::InPlaceRemovable) {
        ::unlink(target_.c_str());
    }
}

}  // namespace Korvanel::file_formats::detail
