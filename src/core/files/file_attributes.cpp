#include "core/files/file_attributes.hpp"

#include <algorithm>
#include <cerrno>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace Korvanel::file_formats::detail {

void (*afterAttributeStep)(int to) = nullptr;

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

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool startsWith(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

// Access control lists (system.posix_acl_access, an NFS one): they widen
// access, and so come last.
bool grantsAccess(const std::string& name) { return startsWith(name, "system."); }

bool copyAttribute(int from, int to, const std::string& name, std::vector<char>& value) {
    return attributeValue(from, name, value) && ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0;
}

void stepDone(int to) {
    if (afterAttributeStep != nullptr) afterAttributeStep(to);
}

// Removes from `to` the attributes that `from` lacks (a default access
// control list that `to` got from its folder), then gives it those of `from`
// but the access lists. `wanted` and `present` name the attributes of each,
// `owner` is the owner of both.
bool carryOverNarrowingAttributes(int from, int to, const std::vector<std::string>& wanted,
                                  const std::vector<std::string>& present, uid_t owner) {
    // A user's attribute needs write permission: given to the owner alone,
    // where that is the writer (a privileged writer needs none).
    const auto isUsers = [](const std::string& name) { return startsWith(name, "user."); };
    const bool usersAttributes =
        std::any_of(wanted.begin(), wanted.end(), isUsers) || std::any_of(present.begin(), present.end(), isUsers);
    if (usersAttributes && owner == ::geteuid()) {
        if (::fchmod(to, S_IWUSR) != 0) return false;
        stepDone(to);
    }
    for (const std::string& name : present) {
        if (!listed(wanted, name)) {
            if (::fremovexattr(to, name.c_str()) != 0) return false;
            stepDone(to);
        }
    }
    std::vector<char> value;
    for (const std::string& name : wanted) {
        if (!grantsAccess(name)) {
            if (!copyAttribute(from, to, name, value)) return false;
            stepDone(to);
        }
    }
    return true;
}

bool carryOverAccessLists(int from, int to, const std::vector<std::string>& wanted) {
    std::vector<char> value;
    for (const std::string& name : wanted) {
        if (grantsAccess(name)) {
            if (!copyAttribute(from, to, name, value)) return false;
            stepDone(to);
        }
    }
    return true;
}

// The flags (chattr) that are a user's choice about a file, and so carried
// over: not those a file system keeps for itself (extents, inline data), nor
// immutable and append-only, which no rewritten file has.
constexpr unsigned kCarriedFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                                   FS_NOATIME_FL | FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL |
                                   FS_NOCOW_FL | FS_DAX_FL | FS_PROJINHERIT_FL;

bool getFlags(int fd, unsigned& flags) { return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0; }

bool setFlags(int fd, unsigned flags) { return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0; }

// Gives the new, still empty file `to` the carried flags of `from` (some,
// such as no copy-on-write, only apply to an empty file). Flags that `to` got
// from its folder and `from` lacks are cleared where the system allows it.
bool carryOverFlags(int from, int to) {
    unsigned wanted = 0;
    if (!getFlags(from, wanted)) return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL;  // none
    unsigned present = 0;
    if (!getFlags(to, present)) return (wanted & kCarriedFlags) == 0;
    if ((present & kCarriedFlags) == (wanted & kCarriedFlags)) return true;
    const unsigned inherited = present & ~wanted;
    if (!setFlags(to, (present & ~kCarriedFlags) | (wanted & kCarriedFlags)) &&
        !setFlags(to, present | (wanted & kCarriedFlags))) {
        return false;
    }
    unsigned now = 0;
    return getFlags(to, now) && ((now ^ wanted) & kCarriedFlags & ~inherited) == 0;
}

}  // namespace

bool carryOverAttributes(int from, const struct stat& fromStatus, int to, const struct stat& toStatus) noexcept {
    try {
        stepDone(to);
        const bool chowned = toStatus.st_uid != fromStatus.st_uid || toStatus.st_gid != fromStatus.st_gid;
        if (chowned) {
            // Only what differs: the owner may change a group alone, to one of its own.
            const uid_t owner = toStatus.st_uid != fromStatus.st_uid ? fromStatus.st_uid : static_cast<uid_t>(-1);
            const gid_t group = toStatus.st_gid != fromStatus.st_gid ? fromStatus.st_gid : static_cast<gid_t>(-1);
            if (::fchown(to, owner, group) != 0) return false;
            stepDone(to);
        }
        std::vector<std::string> wanted;
        std::vector<std::string> present;
        if (!attributeNames(from, wanted) || !attributeNames(to, present) ||
            !carryOverNarrowingAttributes(from, to, wanted, present, fromStatus.st_uid) || !carryOverFlags(from, to)) {
            return false;
        }
        stepDone(to);
        // Access is widened last: the access lists (which set mode bits too),
        // then the mode, which also brings back the setuid and setgid bits
        // that a change of owner clears.
        if (!carryOverAccessLists(from, to, wanted) || ::fchmod(to, fromStatus.st_mode & kModeBits) != 0) return false;
        stepDone(to);
        const bool attributesChanged = !wanted.empty() || !present.empty();
        // Plain mode bits that fchmod set stay as they are.
        if (!chowned && !attributesChanged && (fromStatus.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0) return true;
        // The system may have dropped a special bit without an error.
        struct stat status {};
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
