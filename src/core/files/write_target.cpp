#include "core/files/write_target.hpp"

#include <cerrno>
#include <ios>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Korvanel::file_formats::detail {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;

[[noreturn]] void throwCannotOpen(const fs::path& path, int error) {
    // The error code's text is appended by the exception itself.
    throw std::ios_base::failure("Cannot open " + quoted(path) + " for writing",
                                 std::error_code(error, std::generic_category()));
}

// A name that a folder holds as an entry of its own.
bool isEntryName(const fs::path& name) {
    return !name.empty() && name != "." && name != "..";
}

int openFolder(int base, const fs::path& folder) {
    return ::openat(base, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool inProc(int folder) {
    struct statfs status {};
    return ::fstatfs(folder, &status) != 0 || status.f_type == PROC_SUPER_MAGIC;
}

// The text of the link `name` in `folder`; nothing when it cannot be read.
bool readLink(int folder, const std::string& name, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t size = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (size < 0) return false;
        if (static_cast<std::size_t>(size) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(size));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether the system lets this process follow the link `name` in `folder`:
// where it protects links (fs.protected_symlinks), another user's link in a
// sticky world-writable folder is refused, to the open of the path as well.
bool mayFollow(int folder, const std::string& name) {
    const UniqueFd followed(::openat(folder, name.c_str(), O_PATH | O_CLOEXEC));
    return followed.get() >= 0 || errno == ENOENT;  // ENOENT: a link to a new file
}

WriteTarget inPlace(UniqueFd folder, std::string name) {
    return WriteTarget{WriteTarget::Kind::InPlace, std::move(folder), std::move(name), {}};
}

}  // namespace

UniqueFd openLookUpStart(const fs::path& path) {
    if (path.is_absolute()) return UniqueFd();
    UniqueFd start(openFolder(AT_FDCWD, fs::path()));
    if (start.get() < 0) throwCannotOpen(path, errno);
    return start;
}

WriteTarget lookUpWriteTarget(int start, const fs::path& path) {
    if (!isEntryName(path.filename())) return inPlace(UniqueFd(), path.string());
    const fs::path parent = path.parent_path();
    // A name alone is an entry of the start itself; an absolute path has none.
    UniqueFd given;
    if (!parent.empty()) {
        given = UniqueFd(openFolder(start >= 0 ? start : AT_FDCWD, parent));
        if (given.get() < 0) {
            if (errno == ENOENT) {
                throw fs::filesystem_error("Parent directory does not exist", parent,
                                           std::make_error_code(std::errc::no_such_file_or_directory));
            }
            throwCannotOpen(path, errno);
        }
    }
    const std::string givenName = path.filename().string();

    // Follows the links from the given entry; `folder` is -1 while it is still
    // the given one.
    UniqueFd folder;
    std::string name = givenName;
    const auto found = [&](WriteTarget::Kind kind, const struct stat& status) {
        return WriteTarget{kind, folder.get() >= 0 ? std::move(folder) : std::move(given), std::move(name),
                           idOf(status)};
    };
    for (int hops = 0;; ++hops) {
        const int at = folder.get() >= 0 ? folder.get() : given.get() >= 0 ? given.get() : start;
        struct stat status {};
        if (::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) break;  // the open reports it
            return found(WriteTarget::Kind::NewFile, status);
        }
        if (S_ISREG(status.st_mode)) return found(WriteTarget::Kind::RegularFile, status);
        std::string text;
        if (!S_ISLNK(status.st_mode) || hops == kMaxLinkHops || inProc(at) || !mayFollow(at, name) ||
            !readLink(at, name, text)) {
            break;
        }
        const fs::path next(text);
        if (!isEntryName(next.filename())) break;
        UniqueFd nextFolder(openFolder(next.is_absolute() ? AT_FDCWD : at, next.parent_path()));
        if (nextFolder.get() < 0) break;
        folder = std::move(nextFolder);
        name = next.filename().string();
    }
    return inPlace(std::move(given), givenName);
}

}  // namespace Korvanel::file_formats::detail
