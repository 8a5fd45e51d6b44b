// A write keeps what the earlier file is (owner, group, mode bits, access
// control lists and other extended attributes), never loses it when it fails,
// and works exactly where open(path, "w") would: each case is set up by root
// and written by root or by an ordinary user, in a child process.

#include "core/files/content_copy.hpp"
#include "core/files/copy_turn.hpp"
#include "core/files/file_attributes.hpp"
#include "core/files/file_writer.hpp"
#include "core/files/output_file.hpp"
#include "child_process.hpp"
#include "file_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <grp.h>
#include <limits>
#include <linux/fs.h>
#include <map>
#include <optional>
#include <tuple>
#include <cstring>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <vector>

namespace {

using namespace korvanel_test;
using Korvanel::file_formats::FileWriter;

constexpr uid_t kRoot = 0;
constexpr uid_t kUser = 65534;   // the one who writes, where not root
constexpr uid_t kOther = 4243;   // another ordinary user
constexpr gid_t kShared = 4242;  // a group that the writer may be in

const std::string kEarlier = "p cnf 1 2\n1 0\n-1 0\n";

struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

const Identity kAsRoot{kRoot, kRoot, {}};
const Identity kAsUser{kUser, kUser, {}};
const Identity kAsGroupMember{kUser, kUser, {kShared}};

// Makes this process `who`; false where it cannot.
bool become(const Identity& who) {
    return ::setgroups(who.groups.size(), who.groups.data()) == 0 && ::setgid(who.gid) == 0 &&
           ::setuid(who.uid) == 0;
}

// Runs `body` in a child process, as `who` where given; returns what it
// returns, or what it threw, as text.
std::string runAs(const Identity* who, const std::function<std::string()>& body) {
    return korvanel_test::runInChild([&]() -> std::string {
        if (who != nullptr && !become(*who)) return "cannot become the writer";
        return body();
    });
}

constexpr uid_t kMember = 4245;  // a member of the file's group whom its access control list lets only read

// An access control list of the given entries (tag, permissions, id).
struct AclEntry {
    std::uint16_t tag, perm;
    std::uint32_t id;
};

std::string aclValue(std::initializer_list<AclEntry> entries) {
    std::string value("\x02\0\0\0", 4);
    for (const AclEntry& entry : entries) value.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return value;
}

// An access control list: the owner and user kOther may read and write, the
// owning group only read, the mask allows read and write (mode bits 0660).
std::string accessControlList() {
    return aclValue({{0x01, 6, ~0u}, {0x02, 6, kOther}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}});
}

// A folder's default access control list, which lets kMember read and write
// what is made there.
std::string defaultAccessControlList() {
    return aclValue({{0x01, 7, ~0u}, {0x02, 6, kMember}, {0x04, 5, ~0u}, {0x10, 7, ~0u}, {0x20, 0, ~0u}});
}

// Everything that a write must keep of a file, as text.
struct FileIdentity {
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::map<std::string, std::string> attributes;

    bool operator==(const FileIdentity& other) const {
        return owner == other.owner && group == other.group && mode == other.mode && attributes == other.attributes;
    }
};

std::ostream& operator<<(std::ostream& out, const FileIdentity& file) {
    out << file.owner << ":" << file.group << " " << std::oct << file.mode << std::dec;
    for (const auto& [name, value] : file.attributes) out << " " << name << "(" << value.size() << " bytes)";
    return out;
}

FileIdentity identityOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw std::runtime_error("stat failed");
    FileIdentity file{status.st_uid, status.st_gid, status.st_mode & 07777, {}};
    std::vector<char> names(static_cast<std::size_t>(std::max<ssize_t>(::listxattr(path.c_str(), nullptr, 0), 1)));
    const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
    for (ssize_t start = 0; start < size;) {
        const std::string name(names.data() + start);
        start += static_cast<ssize_t>(name.size()) + 1;
        std::string value(static_cast<std::size_t>(::getxattr(path.c_str(), name.c_str(), nullptr, 0)), '\0');
        ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        file.attributes[name] = value;
    }
    return file;
}

void setOwnerAndMode(const fs::path& path, uid_t owner, gid_t group, mode_t mode) {
    if (::chown(path.c_str(), owner, group) != 0 || ::chmod(path.c_str(), mode) != 0) {
        throw std::runtime_error("cannot set up " + path.string());
    }
}

// The earlier file of a test, "folder/formula.cnf" under `top` (a folder of
// root's), with the given owner, group and mode.
fs::path earlierFileIn(const TempDir& top, uid_t owner, gid_t group, mode_t mode) {
    setOwnerAndMode(top.path(), kRoot, kRoot, 0755);
    const fs::path file = top.make("folder") / "formula.cnf";
    writeBytes(file, kEarlier);
    setOwnerAndMode(file, owner, group, mode);
    return file;
}

// Writes `text` to `file` uncompressed: "written", or the error's message.
std::string writeAndTell(const fs::path& file, const std::string& text) {
    try {
        FileWriter writer(file, CompressionFormat::NONE);
        writer.write(text.data(), text.size());
        writer.close();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "written";
}

// What a file holds, in a few words.
std::string contentOf(const fs::path& path, const std::string& written) {
    const std::string bytes = readBytes(path);
    if (bytes == written) return "the new content";
    if (bytes == kEarlier) return "the earlier content";
    return std::to_string(bytes.size()) + " other bytes";
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

enum class Ending { Completes, Fails, HitsTheFileSizeLimit };

struct Case {
    const char* name;
    // The folder and the earlier file.
    gid_t folderGroup;
    mode_t folderMode;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    bool withAttributes;  // an access control list and a user attribute
    Identity writer;
    Ending ending;
    // Written through another user's link in a sticky world-writable folder.
    bool throughAnotherUsersLink = false;
    // The folder has a default access control list (defaultAccessControlList).
    bool folderDefaultAcl = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// kMember in a process of its own: at each step of a write, the writer asks
// it to open the temporary file for writing, which the earlier file's access
// control list refuses it.
class GroupMember {
public:
    explicit GroupMember(gid_t group) {
        int requests[2];
        int replies[2];
        if (::pipe(requests) != 0 || ::pipe(replies) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(requests[1]);
            ::close(replies[0]);
            const bool member = ::setgroups(1, &group) == 0 && ::setgid(kMember) == 0 && ::setuid(kMember) == 0;
            serve(requests[0], replies[1], member);
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        requests_ = requests[1];
        replies_ = replies[0];
    }
    GroupMember(const GroupMember&) = delete;
    GroupMember& operator=(const GroupMember&) = delete;
    ~GroupMember() {
        ::close(requests_);
        ::close(replies_);
        ::waitpid(pid_, nullptr, 0);
    }

    // In the writer's process: whether the member opened `path` for writing
    // (or could not tell).
    bool opensForWriting(const std::string& path) const {
        const std::string request = path + '\n';
        char reply = 0;
        return ::write(requests_, request.data(), request.size()) != static_cast<ssize_t>(request.size()) ||
               ::read(replies_, &reply, 1) != 1 || reply != '-';
    }

private:
    static void serve(int requests, int replies, bool member) {
        std::string path;
        char c;
        while (::read(requests, &c, 1) == 1) {
            if (c != '\n') {
                path += c;
                continue;
            }
            const int fd = member ? ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
            const char reply = !member ? '?' : fd >= 0 ? 'w' : '-';
            if (fd >= 0) ::close(fd);
            if (::write(replies, &reply, 1) != 1) return;
            path.clear();
        }
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int replies_ = -1;
};

// Set in the writer's process: the member who tries, the steps tried, and
// the first at which the member opened the temporary file.
const GroupMember* gMember = nullptr;
int gStepsTried = 0;
std::string gOpenedAt;

std::string pathOf(int fd) {
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
}

void tryTheTemporaryFile(const std::string& path) {
    ++gStepsTried;
    if (gOpenedAt.empty() && gMember->opensForWriting(path)) gOpenedAt = "step " + std::to_string(gStepsTried);
}

void tryAfterAttributeStep(int to) { tryTheTemporaryFile(pathOf(to)); }

void tryBeforeTheRename(int folder, const std::string& temporary, const std::string&) {
    tryTheTemporaryFile(pathOf(folder) + "/" + temporary);
}

class WriteKeepsTheEarlierFile : public testing::TestWithParam<Case> {};

TEST_P(WriteKeepsTheEarlierFile, AsItWasOrWithTheNewContentOnly) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: sets up files of several users and writes as each";
    const Case& c = GetParam();
    TempDir top;
    const fs::path file = earlierFileIn(top, c.fileOwner, c.fileGroup, c.fileMode);
    const fs::path folder = file.parent_path();
    if (c.withAttributes) {
        const std::string acl = accessControlList();
        ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
        ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "benchmark set 7", 15, 0), 0);
    }
    setOwnerAndMode(folder, kRoot, c.folderGroup, c.folderMode);
    if (c.folderDefaultAcl) {
        const std::string acl = defaultAccessControlList();
        ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    }
    // Where the file has an access control list, a member of its group whom
    // it lets only read tries to open the temporary file for writing.
    std::optional<GroupMember> member;
    if (c.withAttributes) member.emplace(c.fileGroup);
    fs::path written = file;
    if (c.throughAnotherUsersLink) {
        const fs::path sticky = top.make("sticky");
        setOwnerAndMode(sticky, kRoot, kRoot, 01777);
        written = sticky / "formula.cnf";
        ASSERT_EQ(::symlink(file.c_str(), written.c_str()), 0);
        ASSERT_EQ(::lchown(written.c_str(), kOther, kOther), 0);
    }
    const FileIdentity before = identityOf(file);
    struct stat earlier {};
    ASSERT_EQ(::stat(file.c_str(), &earlier), 0);

    const std::string text = sampleText();
    const std::string outcome = runAs(&c.writer, [&]() -> std::string {
        // Where the system refuses open(path, "w") (another user's file or link
        // in a sticky folder, where it protects them), the write is refused too.
        const int probe = ::open(written.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (probe < 0) {
            const std::string refusal = std::strerror(errno);
            try {
                FileWriter writer(written);
            } catch (const std::exception& error) {
                if (std::string(error.what()).find(refusal) != std::string::npos) return "refused as open() is";
                return error.what();
            }
            return "written although open() is refused";
        }
        ::close(probe);
        if (c.ending == Ending::HitsTheFileSizeLimit) {
            const rlimit limit{64 * 1024, 64 * 1024};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
        }
        if (member) {
            gMember = &*member;
            Korvanel::file_formats::detail::afterAttributeStep = tryAfterAttributeStep;
            Korvanel::file_formats::detail::beforeRenameIntoPlace = tryBeforeTheRename;
        }
        FileWriter writer(written, CompressionFormat::NONE);
        writer.write(text.data(), c.ending == Ending::Fails ? text.size() / 2 : text.size());
        if (c.ending == Ending::Fails) {
            writer.abandon();  // as an interrupted or failed write does
            return "failed on purpose";
        }
        writer.close();
        if (member && gStepsTried == 0) return "written, but the temporary file was never tried";
        if (!gOpenedAt.empty()) return "written, but a group member opened the temporary file at " + gOpenedAt;
        return "written";
    });

    switch (outcome == "refused as open() is" ? Ending::Fails : c.ending) {
        case Ending::Completes:
            EXPECT_EQ(outcome, "written");
            EXPECT_EQ(contentOf(file, text), "the new content");
            break;
        case Ending::Fails:
            EXPECT_TRUE(outcome == "failed on purpose" || outcome == "refused as open() is") << outcome;
            EXPECT_EQ(contentOf(file, text), "the earlier content");
            break;
        case Ending::HitsTheFileSizeLimit:
            EXPECT_NE(outcome.find("File too large"), std::string::npos) << outcome;
            EXPECT_EQ(contentOf(file, text), "the earlier content");
            break;
    }
    EXPECT_EQ(identityOf(file), before);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"formula.cnf"});
}

// The writer's own file in a folder it may not write: no temporary file beside
// it, so the content waits in the temporary folder.
const Case kCases[] = {
    {"OwnFileInAFolderItMayNotWrite", kRoot, 0755, kUser, kUser, 0644, false, kAsUser, Ending::Completes},
    {"OwnFileInAFolderItMayNotWriteFailing", kRoot, 0755, kUser, kUser, 0644, false, kAsUser, Ending::Fails},
    {"OwnFileInAFolderItMayNotWriteOverTheSizeLimit", kRoot, 0755, kUser, kUser, 0644, false, kAsUser,
     Ending::HitsTheFileSizeLimit},
    {"OverTheSizeLimitInAWritableFolder", kRoot, 0777, kUser, kUser, 0644, false, kAsUser,
     Ending::HitsTheFileSizeLimit},
    {"GroupSharedFileOfRoot", kShared, 0775, kRoot, kShared, 0664, false, kAsGroupMember, Ending::Completes},
    {"GroupSharedFileWithSetgidAndSticky", kShared, 0775, kUser, kShared, 03664, false, kAsGroupMember,
     Ending::Completes},
    {"AnotherUsersFileWritableByAll", kRoot, 0777, kOther, kOther, 0666, false, kAsUser, Ending::Completes},
    {"AnotherUsersFileWritableByAllFailing", kRoot, 0777, kOther, kOther, 0666, false, kAsUser, Ending::Fails},
    {"AnotherUsersFileInAStickyFolder", kRoot, 01777, kOther, kOther, 0666, false, kAsUser, Ending::Completes},
    {"AccessControlListWrittenByTheOwner", kRoot, 0777, kUser, kUser, 0660, true, kAsUser, Ending::Completes},
    {"AccessControlListOfAGroupTheOwnerIsNotIn", kRoot, 0777, kUser, kShared, 0660, true, kAsUser,
     Ending::Completes},
    {"AccessControlListWrittenByRoot", kRoot, 0755, kUser, kShared, 0660, true, kAsRoot, Ending::Completes},
    {"AccessControlListFailing", kRoot, 0755, kUser, kShared, 0660, true, kAsUser, Ending::Fails},
    // The temporary file gets the folder's default list, narrowed by its mode.
    {"AccessControlListInAFolderWithADefaultOne", kRoot, 0777, kUser, kUser, 0660, true, kAsUser, Ending::Completes,
     false, true},
    {"SpecialBitsAndAnotherOwnerWrittenByRoot", kRoot, 0755, kOther, kShared, 07640, false, kAsRoot,
     Ending::Completes},
    // The system clears the setuid and setgid bits of a file that an ordinary
    // user writes: they come back.
    {"OwnSetuidFile", kRoot, 0777, kUser, kUser, 04755, false, kAsUser, Ending::Completes},
    {"OwnSetgidFileInAFolderItMayNotWrite", kRoot, 0755, kUser, kUser, 02775, false, kAsUser, Ending::Completes},
    {"ThroughAnotherUsersLinkInAStickyFolder", kRoot, 0777, kUser, kUser, 0644, false, kAsUser, Ending::Completes,
     true},
};

INSTANTIATE_TEST_SUITE_P(Permissions, WriteKeepsTheEarlierFile, testing::ValuesIn(kCases), caseName);

// A write on a nearly full file system, a small tmpfs mounted for one child
// process, with `freeBytes` left free. Room is checked once, from what the
// file system shows, before the earlier file changes: a write that fails for
// room leaves the earlier file (`earlierBytes` of another user, or the
// writer's own kEarlier) and the free room exactly as they were, and a new
// file in an append-only folder gets its name only once its content is
// complete. From the check on, the write does what open(path, "w") and one
// write would, and a failure says what it left.
struct RoomCase {
    const char* name;
    mode_t folderMode;  // 0777: the content waits beside the target; 0755: in the temporary folder
    bool appendOnly;
    uid_t fileOwner;           // of the earlier file; kRoot: none
    std::size_t earlierBytes;  // 0: kEarlier
    std::size_t writtenBytes;  // 0: sampleText()
    std::size_t freeBytes;
    // What the write says, what the file holds, the folder's entries, the room after a failure.
    std::string expected;
    bool sparse = false;              // the earlier file holds data in its last kSparseData bytes only
    bool roomTakenMeanwhile = false;  // by another program, once the write checked it
    const char* fileSystem = "tmpfs";
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

// `size` bytes of clauses, `tag` making two of them differ.
std::string clauses(std::size_t size, char tag) {
    std::string text;
    while (text.size() < size) text += std::string("1 -2 ") + tag + " 0\n";
    text.resize(size);
    return text;
}

constexpr std::size_t kSparseData = 256 * 1024;

// Mounts a tmpfs of 4 MiB on `mountPoint` (or a file system of `type`
// without options: a ramfs shows no size), for this process only; "skip:
// ..." where it cannot.
std::string mountSmall(const fs::path& mountPoint, const char* type = "tmpfs") {
    const char* options = std::strcmp(type, "tmpfs") == 0 ? "size=4m" : nullptr;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(type, mountPoint.c_str(), type, 0, options) != 0) {
        return std::string("skip: ") + std::strerror(errno);
    }
    return "";
}

// The room free on the file system of `path` for an ordinary user, and its block.
std::pair<unsigned long long, unsigned long long> freeRoom(const fs::path& path) {
    struct statvfs status {};
    if (::statvfs(path.c_str(), &status) != 0) return {0, 0};
    return {static_cast<unsigned long long>(status.f_bavail) * status.f_frsize, status.f_frsize};
}

// Another program's file that takes the room left.
int gFiller = -1;

void takeTheRoom(int) {
    const std::string chunk(64 * 1024, 'f');
    while (::write(gFiller, chunk.data(), chunk.size()) > 0) {
    }
}

// Fills the file system of `folder` until at most `bytes` are free.
bool fillUpTo(const fs::path& folder, std::size_t bytes) {
    const int filler = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    bool filled = filler >= 0;
    for (auto [room, block] = freeRoom(folder); filled && room > bytes; std::tie(room, block) = freeRoom(folder)) {
        const std::string chunk(std::max<std::size_t>(block, (room - bytes) / 2 / block * block), 'f');
        filled = ::write(filler, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size());
    }
    ::close(filler);
    return filled;
}

// Writes `earlier` into `file`; where `sparse`, only its last kSparseData
// bytes, the rest a hole, then reads it through, as a user who loaded it.
bool writeEarlier(const fs::path& file, const std::string& earlier, bool sparse) {
    if (!sparse) {
        writeBytes(file, earlier);
        return true;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const std::size_t hole = earlier.size() - kSparseData;
    const bool written = fd >= 0 && ::pwrite(fd, earlier.data() + hole, kSparseData, static_cast<off_t>(hole)) ==
                                        static_cast<ssize_t>(kSparseData);
    ::close(fd);
    return written && readBytes(file) == earlier;
}

blkcnt_t blocksOf(const fs::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_blocks : -1;
}

class OnANearlyFullFileSystem : public testing::TestWithParam<RoomCase> {};

TEST_P(OnANearlyFullFileSystem, TheEarlierFileIsKeptUnlessTheContentFits) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: mounts a small file system";
    const RoomCase& c = GetParam();
    TempDir top;
    setOwnerAndMode(top.path(), kRoot, kRoot, 0755);
    const fs::path small = top.make("small");
    const fs::path folder = small / "folder";
    std::string earlier = c.earlierBytes == 0 ? kEarlier : clauses(c.earlierBytes, '3');
    if (c.sparse) std::fill(earlier.begin(), earlier.end() - kSparseData, '\0');
    const std::string text = c.writtenBytes == 0 ? sampleText() : clauses(c.writtenBytes, '4');
    const std::string outcome = runAs(nullptr, [&]() -> std::string {
        if (const std::string mounted = mountSmall(small, c.fileSystem); !mounted.empty()) return mounted;
        if (::mkdir(folder.c_str(), 0755) != 0 || ::chmod(folder.c_str(), c.folderMode) != 0) {
            return "cannot make the folder";
        }
        const fs::path file = folder / "formula.cnf";
        if (c.fileOwner != kRoot) {
            if (!writeEarlier(file, earlier, c.sparse) || ::chown(file.c_str(), c.fileOwner, c.fileOwner) != 0 ||
                ::chmod(file.c_str(), 0666) != 0) {
                return "cannot set up the earlier file";
            }
        }
        if (!fillUpTo(small, c.freeBytes)) return "cannot fill the file system";
        if (c.roomTakenMeanwhile) {
            gFiller = ::open((small / "filler").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            Korvanel::file_formats::detail::afterRoomChecked = takeTheRoom;
        }
        if (c.appendOnly) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                             (flags |= FS_APPEND_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
            ::close(fd);
            if (!set) return "skip: no append-only folders here";
        }
        const auto roomBefore = freeRoom(small).first;
        const blkcnt_t blocksBefore = blocksOf(file);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) {
            return "cannot become the writer";
        }
        const std::string result = writeAndTell(file, text);
        std::string held = "no file";
        if (fs::exists(file)) {
            const std::string bytes = readBytes(file);
            held = bytes == text      ? "the new content"
                   : bytes == earlier ? "the earlier content"
                   : bytes.empty()    ? "no bytes"
                                      : "other bytes";
        }
        std::string names;
        for (const std::string& name : entries(folder)) names += " " + name;
        struct stat status {};
        if (c.fileOwner != kRoot && ::stat(file.c_str(), &status) == 0 && status.st_uid != c.fileOwner) {
            names += " (now owned by " + std::to_string(status.st_uid) + ")";
        }
        if (held != "the earlier content" && held != "no file") return result + " | " + held + " |" + names;
        const auto roomAfter = freeRoom(small).first;
        std::string room = roomAfter == roomBefore ? "room as before"
                                                   : "free room " + std::to_string(roomBefore) + " -> " +
                                                         std::to_string(roomAfter);
        if (blocksOf(file) != blocksBefore) {
            room += ", the earlier file's blocks " + std::to_string(blocksBefore) + " -> " +
                    std::to_string(blocksOf(file));
        }
        return result + " | " + held + " |" + names + " | " + room;
    });
    if (outcome.rfind("skip: ", 0) == 0) GTEST_SKIP() << "cannot set up the file system here: " << outcome;
    std::string expected = c.expected;
    const std::string placeholder = "FILE";
    if (const auto at = expected.find(placeholder); at != std::string::npos) {
        expected.replace(at, placeholder.size(), "'" + (folder / "formula.cnf").string() + "'");
    }
    EXPECT_EQ(outcome, expected);
}

const std::string kKeptForLackOfRoom =
    "Error writing FILE: No space left on device (the earlier file is kept as it was) | the earlier content | "
    "formula.cnf | room as before";

constexpr std::size_t kKiB = 1024;

const RoomCase kRoomCases[] = {
    // No room for the content itself, beside a file that the write replaces
    // or copies into, or in the temporary folder: the earlier file is never
    // touched.
    {"OwnFileWithoutRoomForTheTemporaryFile", 0777, false, kUser, 0, 0, 64 * kKiB, kKeptForLackOfRoom},
    {"AnotherUsersFileWithoutRoomForTheStagedContent", 0777, false, kOther, 0, 0, 64 * kKiB, kKeptForLackOfRoom},
    {"ContentFromTheTemporaryFolderDoesNotFit", 0755, false, kUser, 0, 0, 64 * kKiB, kKeptForLackOfRoom},
    {"NewFileInAnAppendOnlyFolderDoesNotFit", 0777, true, kRoot, 0, 0, 64 * kKiB,
     "Error writing FILE: No space left on device | no file | | room as before"},
    // Content waiting beside the earlier file needs room of its own: with room
    // for it and little more, the earlier file stays as it was, also its size.
    {"AnotherUsersSmallFileWithRoomForTheStagedContentOnly", 0777, false, kOther, 16, 300 * kKiB,
     300 * kKiB + 2 * kKiB, kKeptForLackOfRoom},
    {"AnotherUsersFileWithRoomForTheStagedContentAndTheCopy", 0777, false, kOther, 100 * kKiB, 300 * kKiB,
     510 * kKiB, "written | the new content | formula.cnf"},
    // The earlier file's blocks count as freed, and its holes as nothing: a
    // sparse file read through keeps its holes when the content does not fit,
    // and one whose data lies beyond the new end takes a content larger than
    // the free room, as open(path, "w") would.
    {"SparseFileReadThroughWithoutRoom", 0777, false, kOther, 1024 * kKiB, 600 * kKiB, 650 * kKiB,
     kKeptForLackOfRoom, true},
    {"SparseFileWithItsDataBeyondTheNewEndFits", 0755, false, kOther, 1024 * kKiB, 300 * kKiB, 100 * kKiB,
     "written | the new content | formula.cnf", true},
    // Room that another program takes once it is checked, as a quota that
    // the free room does not show: the file is left empty, and the error says so.
    {"RoomTakenOnceChecked", 0755, false, kOther, 0, 300 * kKiB, 1024 * kKiB,
     "Error writing FILE: No space left on device (the file is left empty) | no bytes | formula.cnf", false, true},
    // A file system that shows no size (a ramfs) shows no room either: a
    // content larger than the earlier file goes into it as open(path, "w")
    // and one write would put it there.
    {"AnotherUsersFileOnAFileSystemThatShowsNoSize", 0777, false, kOther, 16, 0, 0,
     "written | the new content | formula.cnf", false, false, "ramfs"},
};

INSTANTIATE_TEST_SUITE_P(Room, OnANearlyFullFileSystem, testing::ValuesIn(kRoomCases),
                         [](const testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// The writer's own file in a folder it may not write: the content waits in
// the temporary folder ($TMPDIR). Where that folder is full, or takes no
// file, the message names it, and the earlier file stays as it was.
enum class Staging { FolderFull, FolderTakesNoFile };

std::string stagingName(Staging staging) { return staging == Staging::FolderFull ? "Full" : "TakesNoFile"; }

void PrintTo(Staging staging, std::ostream* out) { *out << stagingName(staging); }

class ATemporaryFolderThatFails : public testing::TestWithParam<Staging> {};

TEST_P(ATemporaryFolderThatFails, IsNamedByTheMessage) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: mounts a small file system and writes as an ordinary user";
    TempDir top;
    const fs::path file = earlierFileIn(top, kUser, kUser, 0644);
    const fs::path staging = top.make("staging");
    const std::string text = sampleText();
    const std::string outcome = runInChild([&]() -> std::string {
        if (GetParam() == Staging::FolderFull) {
            if (const std::string mounted = mountSmall(staging); !mounted.empty()) return mounted;
            if (::chmod(staging.c_str(), 01777) != 0 || !fillUpTo(staging, 64 * kKiB)) return "cannot fill it";
        }
        if (::setenv("TMPDIR", staging.c_str(), 1) != 0 || !become(kAsUser)) return "cannot become the writer";
        return writeAndTell(file, text);
    });
    if (outcome.rfind("skip: ", 0) == 0) GTEST_SKIP() << "cannot mount the temporary folder here: " << outcome;
    const std::string target = "'" + file.string() + "'";
    const std::string folder = "'" + staging.string() + "'";
    EXPECT_EQ(outcome, GetParam() == Staging::FolderFull
                           ? "Error writing " + target + ": No space left on device in the temporary folder " +
                                 folder + " (the earlier file is kept as it was)"
                           : "Cannot write " + target +
                                 ": its folder takes no temporary file (Permission denied), nor does the temporary "
                                 "folder " +
                                 folder + " (Permission denied)");
    EXPECT_EQ(contentOf(file, text), "the earlier content");
    EXPECT_EQ(entries(file.parent_path()), std::vector<std::string>{"formula.cnf"});
}

INSTANTIATE_TEST_SUITE_P(Staging, ATemporaryFolderThatFails,
                         testing::Values(Staging::FolderFull, Staging::FolderTakesNoFile),
                         [](const testing::TestParamInfo<Staging>& info) { return stagingName(info.param); });

// A file mounted over the target's name, as containers mount single files,
// cannot be renamed over: its content is replaced in place, as open(path,
// "w") replaces it, whether root or its owner writes it.
std::string writerName(const Identity& who) { return who.uid == kRoot ? "Root" : "Owner"; }

void PrintTo(const Identity& who, std::ostream* out) { *out << writerName(who); }

class AFileMountedOnTheTarget : public testing::TestWithParam<Identity> {};

TEST_P(AFileMountedOnTheTarget, GetsTheContentInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: mounts a file";
    const Identity& who = GetParam();
    TempDir top;
    const fs::path file = earlierFileIn(top, who.uid, who.gid, 0644);
    const fs::path folder = file.parent_path();
    setOwnerAndMode(folder, who.uid, who.gid, 0755);
    const fs::path mounted = top / "mounted.cnf";
    writeBytes(mounted, "the mounted file\n");
    setOwnerAndMode(mounted, who.uid, who.gid, 0644);
    const FileIdentity before = identityOf(mounted);
    const std::string text = sampleText();
    const std::string outcome = runInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(mounted.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return std::string("skip: ") + std::strerror(errno);
        }
        if (!become(who)) return "cannot become the writer";
        if (const std::string result = writeAndTell(file, text); result != "written") return result;
        std::string names;
        for (const std::string& name : entries(folder)) names += " " + name;
        return "written | " + contentOf(file, text) + " |" + names;
    });
    if (outcome.rfind("skip: ", 0) == 0) GTEST_SKIP() << "cannot mount a file here: " << outcome;
    EXPECT_EQ(outcome, "written | the new content | formula.cnf");
    EXPECT_EQ(contentOf(mounted, text), "the new content");
    EXPECT_EQ(identityOf(mounted), before);
    EXPECT_EQ(contentOf(file, text), "the earlier content");  // the file under the mount
}

INSTANTIATE_TEST_SUITE_P(Writers, AFileMountedOnTheTarget, testing::Values(kAsRoot, kAsUser),
                         [](const testing::TestParamInfo<Identity>& info) { return writerName(info.param); });

// Writes `first`, then in 20 rounds two contents at once from two threads;
// returns "written", or what went wrong.
std::string writeFromTwoThreads(const fs::path& file, const std::string& first, const std::string& second) {
    // A wait of 100 interruption checks ends the write instead of the test.
    const auto write = [&](const std::string& text) -> std::string {
        try {
            const InterruptingHooks giveUp(100);
            FileWriter writer(file, CompressionFormat::NONE, giveUp);
            writer.write(text.data(), text.size());
            writer.close();
            return "written";
        } catch (const std::exception& error) {
            return error.what();
        }
    };
    std::string result = write(first);
    for (int round = 0; round < 20 && result == "written"; ++round) {
        std::string other;
        std::thread concurrent([&] { other = write(second); });
        result = write(round % 2 == 0 ? first : second);
        concurrent.join();
        if (other != "written") result = other;
        const std::string bytes = readBytes(file);
        if (bytes != first && bytes != second) result = "mixed contents in round " + std::to_string(round);
    }
    return result;
}

// Writes `text` into `file` with a writer that gives up at its first wait;
// "waited", or what the file then holds.
std::string writeGivingUpAtAWait(const fs::path& file, const std::string& text) {
    try {
        const InterruptingHooks interrupting(1);
        FileWriter writer(file, CompressionFormat::NONE, interrupting);
        writer.write(text.data(), text.size());
        writer.close();
    } catch (const Interrupted&) {
        return "waited";
    }
    return contentOf(file, text);
}

// Two threads of one process copying into one file take turns, so that
// neither content is mixed into the other.
TEST(WritesOfOneProcess, TakeTurnsAtCopyingIntoOneFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: writes as an ordinary user in a folder it may not write";
    TempDir top;
    const fs::path file = earlierFileIn(top, kUser, kUser, 0644);
    const std::string first = sampleText();
    const std::string second = clauses(first.size() / 2, '5');
    EXPECT_EQ(runAs(&kAsUser, [&] { return writeFromTwoThreads(file, first, second); }), "written");
}

// While another write of the process copies into the file, a write waits,
// and the caller's interruption ends the wait as it was raised.
TEST(WritesOfOneProcess, WaitForTheOthersCopyUntilInterrupted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: writes as an ordinary user in a folder it may not write";
    TempDir top;
    const fs::path file = earlierFileIn(top, kUser, kUser, 0644);
    const std::string text = sampleText();
    const std::string outcome = runAs(&kAsUser, [&]() -> std::string {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        std::optional<Korvanel::file_formats::detail::CopyTurn> otherCopy;
        otherCopy.emplace(fd, Korvanel::file_formats::detail::Wait{});
        const std::string interrupted = writeGivingUpAtAWait(file, text);
        const std::string duringTheOtherCopy = contentOf(file, text);
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            otherCopy.reset();
        });
        FileWriter writer(file);
        writer.write(text.data(), text.size());
        writer.close();
        other.join();
        ::close(fd);
        return interrupted + ", " + duringTheOtherCopy + ", " + contentOf(file, text);
    });
    EXPECT_EQ(outcome, "waited, the earlier content, the new content");
}

// Takes a turn at the file open as `fd` for a write that gives up at its
// first wait; "its turn" or "waited".
std::string takeTurnWithoutWaiting(int fd) {
    const InterruptingHooks interrupting(1);
    try {
        const Korvanel::file_formats::detail::CopyTurn turn(fd, {&interrupting});
    } catch (const Interrupted&) {
        return "waited";
    }
    return "its turn";
}

// A child forked while a thread of its parent copies into a file has none of
// that thread's copies: its own write of the file never waits for it.
TEST(CopyTurns, AForkedChildNeverWaitsForItsParentsCopy) {
    TempDir top;
    const fs::path file = top / "formula.cnf";
    writeBytes(file, kEarlier);
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string outcome;
    {
        const Korvanel::file_formats::detail::CopyTurn parentsCopy(fd, {});
        outcome = runInChild([&] {
            const int own = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            return takeTurnWithoutWaiting(own);
        });
    }
    ::close(fd);
    EXPECT_EQ(outcome, "its turn");
}

// A writer forks a worker amid its copy and is killed there: no later write of
// the file, in any process, waits for the worker, which still holds all that
// the writer had open.
TEST(CopyTurns, NoWriteWaitsForAChildOfAWriterKilledAmidItsCopy) {
    TempDir top;
    const fs::path file = top / "formula.cnf";
    writeBytes(file, kEarlier);
    const std::string outcome = runInChild([&]() -> std::string {
        // The worker becomes this process's child once the writer is gone.
        if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return "cannot reap the worker";
        int release[2];
        if (::pipe(release) != 0) return "pipe failed";
        const pid_t writer = ::fork();
        if (writer == 0) {
            const int fd = ::open(file.c_str(), O_RDWR);
            const Korvanel::file_formats::detail::CopyTurn copy(fd, {});
            if (::fork() == 0) {
                char byte;
                ::close(release[1]);
                [[maybe_unused]] const ssize_t released = ::read(release[0], &byte, 1);
                ::_exit(0);
            }
            ::kill(::getpid(), SIGKILL);
        }
        ::close(release[0]);
        ::waitpid(writer, nullptr, 0);
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        const std::string result = takeTurnWithoutWaiting(fd);
        ::close(fd);
        ::close(release[1]);
        while (::wait(nullptr) > 0) {
        }
        return result;
    });
    EXPECT_EQ(outcome, "its turn");
}

// No lock on the file makes a write wait, whoever holds it (the caller or
// another process) and whatever its kind, range or mode, as with open().
enum class Holder { TheCaller, AnotherProcess };

struct HeldLock {
    const char* name;
    bool (*take)(int fd);
    Holder holder;
    int openFlags = O_RDWR;  // of the descriptor that holds it
};

void PrintTo(const HeldLock& c, std::ostream* out) { *out << c.name; }

bool lockRange(int fd, int command, short type, short whence, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = whence;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, command, &lock) == 0;
}

constexpr off_t kLastByte = std::numeric_limits<off_t>::max();

bool lockTheLastByte(int fd) { return lockRange(fd, F_OFD_SETLK, F_WRLCK, SEEK_SET, kLastByte, 1); }

const HeldLock kHeldLocks[] = {
    {"FlockOfTheCaller", [](int fd) { return ::flock(fd, LOCK_EX) == 0; }, Holder::TheCaller},
    {"LockfOfTheCaller", [](int fd) { return ::lockf(fd, F_LOCK, 0) == 0; }, Holder::TheCaller},
    {"FcntlLockFromTheEndOfTheCaller", [](int fd) { return lockRange(fd, F_SETLK, F_WRLCK, SEEK_END, 0, 0); },
     Holder::TheCaller},
    {"OpenFileLockOnTheLastByteOfTheCaller", lockTheLastByte, Holder::TheCaller},
    // fcntl.lockf(fd, LOCK_SH) of one who may only read the file.
    {"SharedLockfOfAReader", [](int fd) { return lockRange(fd, F_SETLK, F_RDLCK, SEEK_SET, 0, 0); },
     Holder::AnotherProcess, O_RDONLY},
    {"LockfOfAnotherProcess", [](int fd) { return ::lockf(fd, F_LOCK, 0) == 0; }, Holder::AnotherProcess},
    {"OpenFileLockOverTheWholeFileOfAnotherProcess",
     [](int fd) { return lockRange(fd, F_OFD_SETLK, F_WRLCK, SEEK_SET, 0, 0); }, Holder::AnotherProcess},
    {"OpenFileLockOnTheLastByteOfAnotherProcess", lockTheLastByte, Holder::AnotherProcess},
};

class ALockOnTheFile : public testing::TestWithParam<HeldLock> {};

TEST_P(ALockOnTheFile, NeverMakesAWriteWait) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: writes as an ordinary user in a folder it may not write";
    const HeldLock& c = GetParam();
    TempDir top;
    const fs::path file = earlierFileIn(top, kUser, kUser, 0644);
    const std::string text = sampleText();
    const int held = c.holder == Holder::AnotherProcess ? ::open(file.c_str(), c.openFlags | O_CLOEXEC) : -1;
    ASSERT_TRUE(c.holder == Holder::TheCaller || (held >= 0 && c.take(held)));
    const std::string outcome = runAs(&kAsUser, [&]() -> std::string {
        if (held >= 0) ::close(held);  // the lock stays the other process's
        const int own = c.holder == Holder::TheCaller ? ::open(file.c_str(), c.openFlags | O_CLOEXEC) : -1;
        if (c.holder == Holder::TheCaller && (own < 0 || !c.take(own))) return "cannot take the lock";
        return writeGivingUpAtAWait(file, text);
    });
    if (held >= 0) ::close(held);
    EXPECT_EQ(outcome, "the new content");
}

INSTANTIATE_TEST_SUITE_P(Locks, ALockOnTheFile, testing::ValuesIn(kHeldLocks),
                         [](const testing::TestParamInfo<HeldLock>& info) { return std::string(info.param.name); });

// Another user who may rename entries of the folder (a member of a shared
// group folder, or the folder's owner while root writes) acts just before or
// just after a write renames its temporary file over the target. The write
// never reads a file that it did not write: a rename that succeeds is a
// success, whatever it moved into place and whatever moves the target away
// after it; one that is refused fails with its error, and the write copies
// its own content into the earlier file only where the rename is refused for
// permission while the path still names that file.
enum class Move {
    TargetAndTemporaryName,  // the target becomes a folder, the temporary file is moved aside and its name
                             // made a link to a private file
    TemporaryName,           // only the latter
    FolderMadeReadOnly,      // by its owner, who writes
    TargetAfterTheRename,    // moved away once the rename put it in place
};

struct Redirection {
    const char* name;
    uid_t folderOwner;
    gid_t folderGroup;
    mode_t folderMode;
    uid_t fileOwner;
    gid_t fileGroup;
    Identity writer;
    Move move;
};

void PrintTo(const Redirection& c, std::ostream* out) { *out << c.name; }

const Redirection kRedirections[] = {
    {"GroupMemberTakesTargetAndTemporaryName", kRoot, kShared, 02775, kUser, kShared, kAsGroupMember,
     Move::TargetAndTemporaryName},
    {"GroupMemberTakesTheTemporaryName", kRoot, kShared, 02775, kUser, kShared, kAsGroupMember, Move::TemporaryName},
    {"FolderOwnerWhileRootWrites", kOther, kOther, 0755, kOther, kOther, kAsRoot, Move::TargetAndTemporaryName},
    {"OwnFolderMadeReadOnly", kUser, kUser, 0755, kUser, kUser, kAsUser, Move::FolderMadeReadOnly},
    {"GroupMemberMovesTheTargetAwayAfterTheRename", kRoot, kShared, 02775, kUser, kShared, kAsGroupMember,
     Move::TargetAfterTheRename},
};

// What the other user does, set before the write in its child process.
fs::path gPrivateFile;
Move gMove = Move::TemporaryName;

void playAnotherUser(int folder, const std::string& temporary, const std::string& target) {
    if (gMove == Move::FolderMadeReadOnly) {
        ::fchmodat(folder, ".", 0555, 0);
        return;
    }
    if (gMove == Move::TargetAndTemporaryName) {
        ::renameat(folder, target.c_str(), folder, "moved.cnf");
        ::mkdirat(folder, target.c_str(), 0755);
    }
    ::renameat(folder, temporary.c_str(), folder, "aside.part");
    [[maybe_unused]] const int linked = ::symlinkat(gPrivateFile.c_str(), folder, temporary.c_str());
}

void moveTheTargetAway(int folder, const std::string& target) {
    ::renameat(folder, target.c_str(), folder, "moved.cnf");
}

class AnotherUserAtTheRename : public testing::TestWithParam<Redirection> {};

TEST_P(AnotherUserAtTheRename, NeverMakesTheWriteReadAnotherFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: sets up files of several users and writes as each";
    const Redirection& c = GetParam();
    TempDir top;
    const fs::path file = earlierFileIn(top, c.fileOwner, c.fileGroup, 0664);
    const fs::path folder = file.parent_path();
    setOwnerAndMode(folder, c.folderOwner, c.folderGroup, c.folderMode);
    const std::string secret = "the writer's private file\n";
    const fs::path privateFile = top / "private";
    writeBytes(privateFile, secret);
    setOwnerAndMode(privateFile, c.writer.uid, c.writer.gid, 0600);
    const std::string text = sampleText();
    const std::string outcome = runAs(&c.writer, [&]() -> std::string {
        gPrivateFile = privateFile;
        gMove = c.move;
        if (c.move == Move::TargetAfterTheRename) {
            Korvanel::file_formats::detail::afterRenameIntoPlace = moveTheTargetAway;
        } else {
            Korvanel::file_formats::detail::beforeRenameIntoPlace = playAnotherUser;
        }
        FileWriter writer(file, CompressionFormat::NONE);
        writer.write(text.data(), text.size());
        writer.close();
        return "written";
    });
    EXPECT_EQ(readBytes(privateFile), secret);
    switch (c.move) {
        case Move::TargetAndTemporaryName:
            EXPECT_EQ(contentOf(folder / "moved.cnf", text), "the earlier content");
            EXPECT_EQ(outcome.rfind("Error putting the written file in place of '" + file.string() + "': ", 0), 0)
                << outcome;
            break;
        case Move::TemporaryName:
            // The other user's link went into place, as it could after the write.
            EXPECT_EQ(outcome, "written");
            EXPECT_EQ(contentOf(folder / "aside.part", text), "the new content");
            break;
        case Move::FolderMadeReadOnly:
            // The folder refuses the temporary file's removal as well: it stays.
            EXPECT_EQ(outcome, "written");
            EXPECT_EQ(contentOf(file, text), "the new content");
            EXPECT_EQ(entries(folder).size(), 2u);
            break;
        case Move::TargetAfterTheRename:
            EXPECT_EQ(outcome, "written");
            EXPECT_EQ(contentOf(folder / "moved.cnf", text), "the new content");
            EXPECT_EQ(entries(folder), std::vector<std::string>{"moved.cnf"});
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Redirections, AnotherUserAtTheRename, testing::ValuesIn(kRedirections),
                         [](const testing::TestParamInfo<Redirection>& info) { return std::string(info.param.name); });

// A name that comes or goes between the look-up of the path and the open is
// written as open(path, "w") would write it then: the write looks it up again.
// The writer may not add names to the folder of another user's file, and
// changes the name itself in its own.
enum class NameChange {
    FileComesBack,   // another user's file, away at the look-up, back at the open
    LinkTakesPlace,  // the writer's own file, a link to another file at the open
    AtEveryLookUp,   // another user's file, exchanged with another at each open
};

NameChange gNameChange = NameChange::FileComesBack;

void changeTheName(int folder, const std::string& name) {
    if (gNameChange != NameChange::AtEveryLookUp) Korvanel::file_formats::detail::afterLookUp = nullptr;
    if (::seteuid(kRoot) != 0) return;
    if (gNameChange == NameChange::AtEveryLookUp) {
        ::renameat2(folder, name.c_str(), folder, "spare.cnf", RENAME_EXCHANGE);
    } else if (gNameChange == NameChange::FileComesBack) {
        ::renameat(folder, "away.cnf", folder, name.c_str());
    } else {
        ::renameat(folder, name.c_str(), folder, "other.cnf");
        [[maybe_unused]] const int linked = ::symlinkat("other.cnf", folder, name.c_str());
    }
    [[maybe_unused]] const int back = ::seteuid(kUser);
}

class ANameThatChanges : public testing::TestWithParam<NameChange> {};

TEST_P(ANameThatChanges, BeforeTheOpenIsWrittenAsOpenWouldWriteIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: sets up files of several users and changes them";
    const NameChange change = GetParam();
    TempDir top;
    const uid_t owner = change == NameChange::LinkTakesPlace ? kUser : kOther;
    const fs::path file = earlierFileIn(top, owner, owner, 0666);
    const fs::path folder = file.parent_path();
    setOwnerAndMode(folder, owner, owner, 0755);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    if (change == NameChange::FileComesBack) fs::rename(file, folder / "away.cnf");
    if (change == NameChange::AtEveryLookUp) {
        writeBytes(folder / "spare.cnf", "the spare content");
        setOwnerAndMode(folder / "spare.cnf", owner, owner, 0666);
    }
    const std::string text = sampleText();
    const std::string outcome = runInChild([&]() -> std::string {
        // The writer, who may become root again to play the other user.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kUser, kUser, kRoot) != 0 ||
            ::setresuid(kUser, kUser, kRoot) != 0) {
            return "cannot become the writer";
        }
        gNameChange = change;
        Korvanel::file_formats::detail::afterLookUp = changeTheName;
        return writeAndTell(file, text);
    });
    if (change == NameChange::AtEveryLookUp) {
        // A bounded number of look-ups, then a clear error; nothing written.
        EXPECT_EQ(outcome, "Cannot open '" + file.string() + "' for writing: the name changed at each of 40 look-ups")
            << outcome;
        std::vector<std::string> left{readBytes(file), readBytes(folder / "spare.cnf")};
        std::vector<std::string> earlier{kEarlier, "the spare content"};
        std::sort(left.begin(), left.end());
        std::sort(earlier.begin(), earlier.end());
        EXPECT_EQ(left, earlier);
        EXPECT_EQ(entries(folder).size(), 2u);
        return;
    }
    EXPECT_EQ(outcome, "written");
    if (change == NameChange::FileComesBack) {
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);  // copied into, as open() writes it
        EXPECT_EQ(contentOf(file, text), "the new content");
    } else {
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(contentOf(folder / "other.cnf", text), "the new content");
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ANameThatChanges,
                         testing::Values(NameChange::FileComesBack, NameChange::LinkTakesPlace,
                                         NameChange::AtEveryLookUp),
                         [](const testing::TestParamInfo<NameChange>& info) -> std::string {
                             switch (info.param) {
                                 case NameChange::FileComesBack: return "FileComesBack";
                                 case NameChange::LinkTakesPlace: return "LinkTakesPlace";
                                 case NameChange::AtEveryLookUp: break;
                             }
                             return "AtEveryLookUp";
                         });

// Threads of several processes write one path again and again, each its own
// content: a write whose file went into place succeeds even where a later
// write has replaced it since, and the path names one whole content.
TEST(WritesOfOnePath, FromSeveralThreadsAndProcessesAllSucceed) {
    constexpr int kProcesses = 3;
    constexpr int kThreads = 4;
    constexpr int kWrites = 200;
    TempDir top;
    const fs::path file = top / "formula.cnf";
    writeBytes(file, kEarlier);
    std::vector<std::string> contents;
    for (int writer = 0; writer < kProcesses * kThreads; ++writer) {
        contents.push_back(clauses(2000 + 100 * writer, static_cast<char>('1' + writer % 9)));
    }
    // The first failure of the process's threads, or "written".
    const auto writeMany = [&](int process) -> std::string {
        std::vector<std::string> failures(kThreads);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                const std::string& text = contents[static_cast<std::size_t>(process * kThreads + thread)];
                for (int round = 0; round < kWrites && failures[thread].empty(); ++round) {
                    try {
                        FileWriter writer(file, CompressionFormat::NONE);
                        writer.write(text.data(), text.size());
                        writer.close();
                    } catch (const std::exception& error) {
                        failures[thread] = error.what();
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (const std::string& failure : failures) {
            if (!failure.empty()) return failure;
        }
        return "written";
    };
    std::vector<Child> children;
    for (int process = 1; process < kProcesses; ++process) {
        children.push_back(startInChild([&, process] { return writeMany(process); }));
    }
    std::vector<std::string> outcomes{writeMany(0)};
    for (const Child& child : children) outcomes.push_back(awaitChild(child));
    EXPECT_EQ(outcomes, std::vector<std::string>(kProcesses, "written"));
    EXPECT_NE(std::find(contents.begin(), contents.end(), readBytes(file)), contents.end());
    EXPECT_EQ(entries(top.path()), std::vector<std::string>{"formula.cnf"});
}

// A file server's lease on the earlier file is broken as open(path, "w")
// breaks it: the write waits until it is given up, then completes.
TEST(WriteWaitsForOthers, UntilAnotherProcessGivesUpItsLease) {
    TempDir top;
    const fs::path file = top / "formula.cnf";
    writeBytes(file, kEarlier);
    const std::string text = sampleText();
    const std::string outcome = runAs(nullptr, [&]() -> std::string {
        ::signal(SIGIO, SIG_IGN);  // what the lease's holder is told
        const int lease = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (lease < 0 || ::fcntl(lease, F_SETLEASE, F_RDLCK) != 0) return "cannot take a lease";
        std::thread holder([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::fcntl(lease, F_SETLEASE, F_UNLCK);
        });
        std::string result = "written";
        try {
            FileWriter writer(file);
            writer.write(text.data(), text.size());
            writer.close();
        } catch (const std::exception& error) {
            result = error.what();
        }
        holder.join();
        ::close(lease);
        return result;
    });
    EXPECT_EQ(outcome, "written");
    EXPECT_EQ(contentOf(file, text), "the new content");
}

// A folder that keeps every entry (append-only) takes a new file and a
// rewritten one, and nothing else; a failed write leaves nothing there.
TEST(AnAppendOnlyFolder, GetsTheWrittenFilesAndNothingElse) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: makes a folder append-only";
    TempDir top;
    const fs::path folder = top.make("folder");
    writeBytes(folder / "earlier.cnf", kEarlier);
    struct AppendOnly {
        int fd;
        int flags = 0;
        explicit AppendOnly(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
        bool set(bool on) {
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
            flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
            return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ~AppendOnly() {
            set(false);
            ::close(fd);
        }
    } appendOnly(folder);
    if (!appendOnly.set(true)) GTEST_SKIP() << "this file system has no append-only folders";

    const std::string text = sampleText();
    const auto write = [&](const char* name, bool completes) {
        FileWriter writer(folder / name);
        writer.write(text.data(), text.size());
        completes ? writer.close() : writer.abandon();
    };
    write("new.cnf", true);
    write("earlier.cnf", true);
    write("abandoned.cnf", false);
    EXPECT_EQ(contentOf(folder / "new.cnf", text), "the new content");
    EXPECT_EQ(contentOf(folder / "earlier.cnf", text), "the new content");
    writeBytes(folder / "earlier.cnf", kEarlier);
    write("earlier.cnf", false);
    EXPECT_EQ(contentOf(folder / "earlier.cnf", text), "the earlier content");
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"earlier.cnf", "new.cnf"}));
}

// The path is looked up when the writer is made: a later change of the
// current folder neither moves the file nor touches one of the same name in
// the new folder, whether the write completes or fails.
TEST(WriteTargetLookUp, ALaterChdirChangesNothing) {
    TempDir top;
    const fs::path first = top.make("first");
    const fs::path second = top.make("second");
    writeBytes(second / "out.cnf", "unrelated\n");
    const std::string outcome = runAs(nullptr, [&]() -> std::string {
        if (::chdir(first.c_str()) != 0) return "chdir failed";
        {
            FileWriter writer("out.cnf");
            if (::chdir(second.c_str()) != 0) return "chdir failed";
            writer.write("1 0\n", 4);
            writer.close();
        }
        if (::chdir(first.c_str()) != 0) return "chdir failed";
        try {
            FileWriter writer("out.cnf");
            if (::chdir(second.c_str()) != 0) return "chdir failed";
            writer.write("2 0\n", 4);
            throw std::runtime_error("failed on purpose");
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    });
    EXPECT_EQ(outcome, "failed on purpose");
    EXPECT_EQ(readBytes(first / "out.cnf"), "1 0\n");
    EXPECT_EQ(readBytes(second / "out.cnf"), "unrelated\n");
    EXPECT_EQ(entries(first), std::vector<std::string>{"out.cnf"});
    EXPECT_EQ(entries(second), std::vector<std::string>{"out.cnf"});
}

}  // namespace
