#include "core/files/file_attributes.hpp"

#include <cerrno>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace Korvanel::file_formats::detail {

namespace {

constexpr mode_t kModeBits = 07777;

bool unsupported(int error) { return error == ENOTSUP || error == ENOSYS; }

// The names of the extended attributes of `fd`, or false when they cannot be
// listed (a file system without them has none).
bool attributeNames(int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return unsupported(errno);
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
    }
    for (std::size_t start = 0; start < list.size();) {
        const std::string name(list.data() + start);
        start += name.size() + 1;
        names.push_back(name);
    }
    return true;
}

bool attributeValue(int fd, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

bool carryOverExtendedAttributes(int from, int to) {
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!attributeNames(from, wanted) || !attributeNames(to, present)) return false;
    // A new file may have inherited its folder's default access control list.
    for (const std::string& name : present) {
        bool keep = false;
        for (const std::string& other : wanted) keep = keep || other == name;
        if (!keep && ::fremovexattr(to, name.c_str()) != 0) return false;
    }
    std::vector<char> value;
    for (const std::string& name : wanted) {
        if (!attributeValue(from, name, value) || ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool carryOverAttributes(int from, const struct stat& fromStatus, int to) noexcept {
    try {
        struct stat status {};
        if (::fstat(to, &status) != 0) return false;
        if (status.st_uid != fromStatus.st_uid || status.st_gid != fromStatus.st_gid) {
            // Only what differs: the owner may change a group alone, to one of its own.
            const uid_t owner = status.st_uid != fromStatus.st_uid ? fromStatus.st_uid : static_cast<uid_t>(-1);
            const gid_t group = status.st_gid != fromStatus.st_gid ? fromStatus.st_gid : static_cast<gid_t>(-1);
            if (::fchown(to, owner, group) != 0) return false;
        }
        // After the owner: changing it clears the setuid and setgid bits.
        if (::fchmod(to, fromStatus.st_mode & kModeBits) != 0) return false;
        if (!carryOverExtendedAttributes(from, to)) return false;
        // The system may have dropped a special bit without an error.
        if (::fstat(to, &status) != 0) return false;
        return status.st_uid == fromStatus.st_uid && status.st_gid == fromStatus.st_gid &&
               (status.st_mode & kModeBits) == (fromStatus.st_mode & kModeBits);
    } catch (...) {
        return false;  // out of memory for the attribute lists
    }
}

bool restoreSpecialBits(int fd, mode_t mode) noexcept {
    if ((mode & (S_ISUID | S_ISGID)) == 0) return true;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return false;
    return (status.st_mode & kModeBits) == (mode & kModeBits) || ::fchmod(fd, mode & kModeBits) == 0;
}

}  // namespace Korvanel::file_formats::detail
