// Where a FileWriter's bytes go: a regular file is replaced only by a complete
// write, and a stream that a write fails on is left truncated, at once.

#include "core/files/descriptor.hpp"
#include "core/files/file_reader.hpp"
#include "core/files/file_writer.hpp"
#include "file_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace korvanel_test;
using Korvanel::file_formats::FileReader;
using Korvanel::file_formats::FileWriter;
using Korvanel::file_formats::detail::UniqueFd;

// Sorted, so that the listing can be compared with a vector literal whatever order the directory
// gives; any temporary file a writer left beside the target shows up as an extra name.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads through the library's reader, so a compressed file comes back as its text, and a stream
// cut short makes the read throw; a read of zero bytes ends the loop.
std::string readText(const fs::path& path) {
    FileReader reader(path);
    std::string text;
    char block[65536];
    while (const std::size_t got = reader.read(block, sizeof block)) text.append(block, got);
    return text;
}

// The process's umask, read without changing it.
mode_t currentUmask() {
    // Calling umask() would set a new mask to learn the old one, so the value is read from the
    // status file instead.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value follows the six characters of "Umask:" and is octal: "Umask:\t0022" gives 022,
        // since stoul skips the tab.
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    throw std::runtime_error("no Umask line in /proc/self/status");
}

mode_t permissionBits(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw std::runtime_error("stat failed");
    // Keeps the rwx bits only, dropping the file type and the setuid, setgid and sticky bits.
    return status.st_mode & 0777;
}

// About `bytes` bytes of clauses over random literals, which compress poorly.
std::string randomText(std::size_t bytes) {
    // A fixed seed gives the same text on every run; the loop stops at the first line that reaches
    // `bytes`, so the text may be up to one line longer.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> literal(-1000000, 1000000);
    std::string text;
    while (text.size() < bytes) text += std::to_string(literal(random)) + " " + std::to_string(literal(random)) + " 0\n";
    return text;
}

// Writes `text` to `path`, then lets an exception end the writer.
void failWhileWriting(const fs::path& path, CompressionFormat format, const std::string& text) {
    // The throw leaves the scope with the writer neither closed nor abandoned, so its destructor
    // alone decides what is left; a runtime_error from the writer itself is swallowed too, and the
    // tests judge by the files.
    try {
        FileWriter writer(path, format);
        writer.write(text.data(), text.size());
        throw std::runtime_error("the caller failed");
    } catch (const std::runtime_error&) {
    }
}

class FileWriterFailures : public testing::TestWithParam<CompressionFormat> {};

// The first failure is over an existing file and the second at a new name; neither the new name
// nor any temporary file may remain.
TEST_P(FileWriterFailures, EarlierContentStaysAndNothingIsLeftBeside) {
    TempDir dir;
    writeBytes(dir / "formula.cnf", "p cnf 1 1\n1 0\n");
    failWhileWriting(dir / "formula.cnf", GetParam(), sampleText());
    failWhileWriting(dir / "new.cnf", GetParam(), sampleText());
    EXPECT_EQ(readBytes(dir / "formula.cnf"), "p cnf 1 1\n1 0\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"formula.cnf"});
}

// A second abandon() and a close() after it must do nothing, while a write after abandoning must
// throw.
TEST_P(FileWriterFailures, AbandonDropsTheWriteAndLaterCloseDoesNothing) {
    TempDir dir;
    writeBytes(dir / "formula.cnf", "old\n");
    {
        FileWriter writer(dir / "formula.cnf", GetParam());
        writer.write("new\n", 4);
        writer.abandon();
        writer.abandon();
        writer.close();
        EXPECT_THROW(writer.write("x", 1), std::runtime_error);
    }
    EXPECT_EQ(readBytes(dir / "formula.cnf"), "old\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"formula.cnf"});
}

INSTANTIATE_TEST_SUITE_P(Formats, FileWriterFailures, testing::ValuesIn(kWritableFormats), formatName);

TEST(FileWriterPlacement, AReplacedFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
    TempDir dir;
    writeBytes(dir / "kept.cnf", "old\n");
    fs::permissions(dir / "kept.cnf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // An empty write completed by close(): the file becomes empty but keeps the 0640 bits set just
    // above.
    FileWriter(dir / "kept.cnf").close();  // completed by close() ...
    { FileWriter(dir / "new.cnf").write("1 0\n", 4); }  // ... or by the destructor
    EXPECT_EQ(permissionBits(dir / "kept.cnf"), 0640u);
    EXPECT_EQ(readBytes(dir / "kept.cnf"), "");
    // A new file takes 0666 less the umask, for example 0644 under 022.
    EXPECT_EQ(permissionBits(dir / "new.cnf"), 0666u & ~currentUmask());
    EXPECT_EQ(readBytes(dir / "new.cnf"), "1 0\n");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"kept.cnf", "new.cnf"}));
}

TEST(FileWriterPlacement, SymbolicLinksAreFollowedAndStay) {
    TempDir dir;
    const fs::path sub = dir.make("sub");
    writeBytes(dir / "real.cnf", "old\n");
    // Resolved from sub, this link names dir/real.cnf, so chain leads to real.cnf through two
    // links.
    fs::create_symlink("../real.cnf", sub / "link");      // relative to its own folder
    fs::create_symlink("sub/link", dir / "chain");         // a link to a link
    // This link points at a file that does not exist yet, which the write below must create.
    fs::create_symlink(dir / "created.cnf", dir / "dangling");
    failWhileWriting(dir / "chain", CompressionFormat::GZIP, sampleText());
    EXPECT_EQ(readBytes(dir / "real.cnf"), "old\n");
    {
        FileWriter writer(dir / "chain", CompressionFormat::GZIP);
        writer.write("1 0\n", 4);
        writer.close();
    }
    {
        FileWriter writer(dir / "dangling");
        writer.write("2 0\n", 4);
        writer.close();
    }
    // Written as gzip, so only the decoding reader gives the text back.
    EXPECT_EQ(readText(dir / "real.cnf"), "1 0\n");
    EXPECT_EQ(readBytes(dir / "created.cnf"), "2 0\n");
    EXPECT_TRUE(fs::is_symlink(dir / "chain"));
    EXPECT_TRUE(fs::is_symlink(sub / "link"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"chain", "created.cnf", "dangling", "real.cnf", "sub"}));
    EXPECT_EQ(entries(sub), std::vector<std::string>{"link"});
}

// /dev/stdout and /dev/fd/N name a file that is open, maybe at another name.
TEST(FileWriterPlacement, DevicesAndOpenFilesAreWrittenInPlace) {
    FileWriter writer("/dev/null", CompressionFormat::XZ);
    writer.write("1 0\n", 4);
    writer.close();
    // Still a character device, so the output went into the device and did not replace its name.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    TempDir dir;
    writeBytes(dir / "redirected", "old\n");
    // Opened read-only; /dev/fd/N then names this open file, and an unchanged inode afterwards
    // shows that it was written in place rather than renamed over.
    const UniqueFd open(::open((dir / "redirected").c_str(), O_RDONLY));
    struct stat before {};
    ASSERT_EQ(::fstat(open.get(), &before), 0);
    {
        FileWriter through("/dev/fd/" + std::to_string(open.get()));
        through.write("2 0\n", 4);
        through.close();
    }
    struct stat after {};
    ASSERT_EQ(::stat((dir / "redirected").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readBytes(dir / "redirected"), "2 0\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"redirected"});
}

// A FIFO with a reader that keeps everything it reads.
class CollectingFifo {
public:
    // The reader thread's open blocks until a writer opens the FIFO, and its loop ends once that
    // writer closes it.
    explicit CollectingFifo(const fs::path& path) : path_(path) {
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        thread_ = std::thread([this] {
            const int fd = ::open(path_.c_str(), O_RDONLY);
            if (fd < 0) return;
            char block[4096];
            ssize_t got;
            while ((got = ::read(fd, block, sizeof block)) > 0) bytes_.append(block, static_cast<std::size_t>(got));
            ::close(fd);
        });
    }
    CollectingFifo(const CollectingFifo&) = delete;
    CollectingFifo& operator=(const CollectingFifo&) = delete;
    // bytes() may already have joined the thread, hence the check.
    ~CollectingFifo() {
        if (thread_.joinable()) thread_.join();
    }

    // Everything read, once the writer has closed the FIFO.
    const std::string& bytes() {
        // Joins the reader, so bytes() can be called only once: a second join of the thread
        // throws.
        thread_.join();
        return bytes_;
    }

private:
    fs::path path_;
    std::string bytes_;
    std::thread thread_;
};

// Before and after the compressor's first output: the reader never sees a
// complete (or an empty) stream.
class CompressedFileWriterStreams : public testing::TestWithParam<CompressionFormat> {};

TEST_P(CompressedFileWriterStreams, AFailedWriteLeavesTheStreamTruncated) {
    TempDir dir;
    // 100 bytes ends before the compressor's first output and 3 << 20 (3 MiB) after it; each round
    // makes a fresh FIFO and removes it so that mkfifo succeeds again.
    for (const std::size_t size : {100, 3 << 20}) {
        CollectingFifo fifo(dir / "fifo");
        failWhileWriting(dir / "fifo", GetParam(), randomText(size));
        writeBytes(dir / "received", fifo.bytes());
        EXPECT_THROW(readText(dir / "received"), std::runtime_error) << size << " bytes";
        fs::remove(dir / "fifo");
    }
}

class FileWriterStreams : public testing::TestWithParam<CompressionFormat> {};

TEST_P(FileWriterStreams, TheCleanUpNeverWaitsOnTheOutput) {
    TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader that never reads, and a pipe that is already full.
    const UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    const UniqueFd filler(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    ASSERT_GE(reader.get(), 0);
    ASSERT_GE(filler.get(), 0);
    const std::string block(4096, 'c');
    // Writes until the pipe is full and a write fails with EAGAIN.
    while (::write(filler.get(), block.data(), block.size()) > 0) {
    }
    // The hooks throw from the third check on, which ends any wait that checks for interruption.
    const InterruptingHooks hooks(3);  // ends a wait after three checks
    int checksBefore = -1;
    try {
        FileWriter writer(fifo, GetParam(), hooks);
        const std::string text = sampleText().substr(0, 40000);  // stays in the writer's buffers
        writer.write(text.data(), text.size());
        // Counted after the write, so any check made later can only come from the clean-up during
        // unwinding.
        checksBefore = hooks.checks();
        throw std::runtime_error("the caller failed");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the caller failed");
    }
    EXPECT_EQ(hooks.checks(), checksBefore);  // no wait, so no check
}

INSTANTIATE_TEST_SUITE_P(Formats, FileWriterStreams, testing::ValuesIn(kWritableFormats), formatName);
// A plain stream cut short still reads as text, so the truncation test runs on the compressed
// formats only.
INSTANTIATE_TEST_SUITE_P(Formats, CompressedFileWriterStreams, testing::ValuesIn(kCompressedFormats), formatName);

}  // namespace
