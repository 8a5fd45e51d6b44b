// A rewritten file keeps its flags (chattr): the new file gets them before
// its first byte, or, where they cannot all be set, the content goes into
// the earlier file, which keeps them. Each case is set up by root, on the
// temporary folder's file system and on a tmpfs, in a child process.

#include "core/files/file_attributes.hpp"

#include "child_process.hpp"
#include "file_test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/mount.h>

namespace {

using namespace korvanel_test;
using Korvanel::file_formats::FileWriter;
using Korvanel::file_formats::detail::carryOverAttributes;

constexpr uid_t kUser = 65534;

const std::string kEarlier = "p cnf 1 2\n1 0\n-1 0\n";
const std::string kWritten = "p cnf 1 1\n1 0\n";

// The flags of the cases, as lsattr shows them.
constexpr struct {
    unsigned flag;
    char letter;
} kLetters[] = {{FS_SECRM_FL, 's'},  {FS_UNRM_FL, 'u'},    {FS_SYNC_FL, 'S'},  {FS_NODUMP_FL, 'd'},
                {FS_NOATIME_FL, 'A'}, {FS_COMPR_FL, 'c'},  {FS_NOTAIL_FL, 't'}, {FS_NOCOW_FL, 'C'}};

std::string letters(unsigned flags) {
    std::string shown;
    for (const auto& letter : kLetters) {
        if ((flags & letter.flag) != 0) shown += letter.letter;
    }
    return shown.empty() ? "-" : shown;
}

int openForFlags(const fs::path& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

unsigned flagsOf(const fs::path& path) {
    const int fd = openForFlags(path);
    unsigned flags = 0;
    const bool got = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (!got) throw std::runtime_error("cannot read the flags of " + path.string());
    return flags;
}

// Adds `flags`; false where the file system refuses them.
bool addFlags(const fs::path& path, unsigned flags) {
    if (flags == 0) return true;
    const int fd = openForFlags(path);
    unsigned now = 0;
    bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0;
    now |= flags;
    set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &now) == 0;
    ::close(fd);
    return set;
}

ino_t inodeOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw std::runtime_error("stat failed");
    return status.st_ino;
}

// Makes `folder` a new file system of this process only; false where it cannot.
bool mountPrivately(const fs::path& folder, const char* type) {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(type, folder.c_str(), type, 0, nullptr) == 0;
}

bool becomeUser() { return ::setgroups(0, nullptr) == 0 && ::setgid(kUser) == 0 && ::setuid(kUser) == 0; }

enum class FileSystem { TemporaryFolder, Tmpfs };

struct FlagCase {
    const char* name;
    unsigned fileFlags;
    unsigned folderFlags;  // set after the file was made: new files get them, the file has them not
    mode_t folderMode;
    bool byRoot;  // else by the file's owner, an ordinary user
    const char* outcome;
};

class RewrittenFile : public testing::TestWithParam<std::tuple<FlagCase, FileSystem>> {};

TEST_P(RewrittenFile, KeepsItsFlags) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: sets up files of another user and mounts a tmpfs";
    const auto& [c, fileSystem] = GetParam();
    TempDir top;
    fs::permissions(top.path(), fs::perms(0755));
    const fs::path place = top.make("fs");
    const std::string outcome = runInChild([&]() -> std::string {
        if (fileSystem == FileSystem::Tmpfs && !mountPrivately(place, "tmpfs")) {
            return std::string("skip: cannot mount a tmpfs here: ") + std::strerror(errno);
        }
        const fs::path folder = place / "folder";
        const fs::path file = folder / "formula.cnf";
        fs::create_directory(folder);
        fs::permissions(place, fs::perms(0755));
        writeBytes(file, kEarlier);
        if (::chown(file.c_str(), kUser, kUser) != 0 || ::chmod(folder.c_str(), c.folderMode) != 0) {
            return "cannot set up the files";
        }
        if (!addFlags(file, c.fileFlags) || !addFlags(folder, c.folderFlags)) {
            return "skip: this file system takes not all of " + letters(c.fileFlags | c.folderFlags);
        }
        const ino_t before = inodeOf(file);
        if (!c.byRoot && !becomeUser()) return "cannot become the writer";
        FileWriter writer(file);
        writer.write(kWritten.data(), kWritten.size());
        writer.close();
        if (readBytes(file) != kWritten) return "not written";
        return (inodeOf(file) == before ? "kept, " : "replaced, ") + letters(flagsOf(file));
    });
    if (outcome.rfind("skip: ", 0) == 0) GTEST_SKIP() << outcome.substr(6);
    EXPECT_EQ(outcome, c.outcome);
}

constexpr unsigned kNoDumpNoAtime = FS_NODUMP_FL | FS_NOATIME_FL;

const FlagCase kFlagCases[] = {
    {"NoDumpAndNoAtimeByTheOwner", kNoDumpNoAtime, 0, 0777, false, "replaced, dA"},
    {"NoCopyOnWriteByTheOwner", FS_NOCOW_FL | FS_NODUMP_FL, 0, 0777, false, "replaced, dC"},
    {"EveryFlagAnOwnerMaySet", FS_SECRM_FL | FS_UNRM_FL | FS_SYNC_FL | kNoDumpNoAtime | FS_COMPR_FL | FS_NOTAIL_FL,
     0, 0777, false, "replaced, suSdAct"},
    {"ByRootForTheOwner", kNoDumpNoAtime | FS_SYNC_FL, 0, 0755, true, "replaced, SdA"},
    // Where the writer can make no file beside it, the file keeps its inode.
    {"InAFolderTheOwnerMayNotWrite", kNoDumpNoAtime, 0, 0755, false, "kept, dA"},
    // The folder's flags, which a new file gets from it, are not the file's.
    {"NoneInAFolderWithFlags", 0, kNoDumpNoAtime, 0777, false, "replaced, -"},
};

std::string flagCaseName(const testing::TestParamInfo<std::tuple<FlagCase, FileSystem>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == FileSystem::Tmpfs ? "OnTmpfs" : "InTheTemporaryFolder");
}

INSTANTIATE_TEST_SUITE_P(Flags, RewrittenFile,
                         testing::Combine(testing::ValuesIn(kFlagCases),
                                          testing::Values(FileSystem::TemporaryFolder, FileSystem::Tmpfs)),
                         flagCaseName);

// Carried from one file system to another: true exactly where the new file
// has every flag of the earlier one that matters (extents, which every file
// of ext4 has, are the file system's own).
TEST(CarryOverAttributes, IsFalseWhereAFlagCannotBeSet) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: mounts file systems";
    TempDir top;
    const std::string outcome = runInChild([&]() -> std::string {
        const fs::path tmpfs = top.make("tmpfs");
        const fs::path ramfs = top.make("ramfs");
        if (!mountPrivately(tmpfs, "tmpfs") || ::mount("ramfs", ramfs.c_str(), "ramfs", 0, nullptr) != 0) {
            return std::string("skip: cannot mount here: ") + std::strerror(errno);
        }
        const fs::path disk = top.make("disk");
        struct Pair {
            fs::path from;
            unsigned flags;
            fs::path to;
        };
        const Pair pairs[] = {
            {disk, 0, ramfs},  {disk, FS_NODUMP_FL, ramfs}, {disk, kNoDumpNoAtime, tmpfs},
            {disk, kNoDumpNoAtime | FS_SYNC_FL, tmpfs},     {ramfs, 0, disk},
        };
        std::string results;
        int index = 0;
        for (const Pair& pair : pairs) {
            const fs::path from = pair.from / ("from" + std::to_string(index));
            const fs::path to = pair.to / ("to" + std::to_string(index++));
            writeBytes(from, kEarlier);
            if (!addFlags(from, pair.flags)) {
                return "skip: the temporary folder takes not all of " + letters(pair.flags);
            }
            const int fromFd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
            const int toFd = ::open(to.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            struct stat status {};
            struct stat toStatus {};
            ::fstat(fromFd, &status);
            ::fstat(toFd, &toStatus);
            results += carryOverAttributes(fromFd, status, toFd, toStatus) ? "true " : "false ";
            ::close(fromFd);
            ::close(toFd);
        }
        return results;
    });
    if (outcome.rfind("skip: ", 0) == 0) GTEST_SKIP() << outcome.substr(6);
    EXPECT_EQ(outcome, "true false true false true ");
}

}  // namespace
