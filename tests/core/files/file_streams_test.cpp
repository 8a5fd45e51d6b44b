/*
 * Checks FileReader and FileWriter as byte streams. Texts are written in each writable compression
 * format and read back through both the stream and the block interfaces. The format is detected
 * from leading bytes, never from names. Damaged or truncated compressed data must fail with the
 * path in the message. Further tests cover the caller-lock hooks, FIFOs and /dev/fd pipes
 * including interrupted reads, refused or failing paths, replacing a file only on close, and moved
 * objects.
 */
#include "core/files/file_reader.hpp"
#include "core/files/file_writer.hpp"
#include "file_test_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sys/stat.h>

namespace {

using namespace korvanel_test;
using Korvanel::file_formats::FileReader;
using Korvanel::file_formats::FileWriter;

// Reads in 70000-byte blocks until read returns 0, which marks the end of the data.
std::string readAll(FileReader& reader) {
    std::string text;
    char block[70000];
    while (const std::size_t got = reader.read(block, sizeof block)) text.append(block, got);
    return text;
}

std::string readFile(const fs::path& path) {
    FileReader reader(path);
    return readAll(reader);
}

class FileStreamsByFormat : public testing::TestWithParam<CompressionFormat> {};

// The first 1000 characters go through the ostream interface and the rest through write, so both
// must feed the same output. On reading, getline consumes the first line, and readAll must
// continue right after it, so both interfaces share one position.
TEST_P(FileStreamsByFormat, TextWrittenReadsBackThroughBothInterfaces) {
    TempDir dir;
    const fs::path file = dir / "formula.txt";
    const std::string text = sampleText();
    {
        FileWriter writer(file, GetParam());
        static_cast<std::ostream&>(writer) << text.substr(0, 1000);
        writer.write(text.data() + 1000, text.size() - 1000);
        writer.close();
    }
    FileReader reader(file);
    // A file written without compression is reported as UNKNOWN, not as NONE.
    EXPECT_EQ(reader.format(), GetParam() == CompressionFormat::NONE ? CompressionFormat::UNKNOWN
                                                                    : GetParam());
    std::istream& in = reader;
    std::string firstLine;
    std::getline(in, firstLine);
    EXPECT_EQ(firstLine, "p cnf 1000 40000");
    EXPECT_TRUE(firstLine + "\n" + readAll(reader) == text);
}

TEST_P(FileStreamsByFormat, EmptyTextReadsBackEmpty) {
    TempDir dir;
    // Even with nothing written, closing must leave a file that reads back empty in every format.
    FileWriter(dir / "empty", GetParam()).close();
    EXPECT_EQ(readFile(dir / "empty"), "");
}

// The write itself is outside the try block and must not throw; the full device has to be reported
// by close, with the path in the message.
TEST_P(FileStreamsByFormat, FullDeviceFailsOnCloseNamingTheFile) {
    FileWriter writer("/dev/full", GetParam());
    writer.write("1 2 0\n", 6);
    try {
        writer.close();
        FAIL() << "closing a writer on /dev/full succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
    }
}

// The writer opens its own descriptor through /dev/fd before both pipe ends are closed, so it is
// left writing into a pipe with no reader. This must raise runtime_error and leave no SIGPIPE
// pending.
TEST_P(FileStreamsByFormat, ClosedPipeIsAnErrorNotASignal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string path = "/dev/fd/" + std::to_string(fds[1]);
    FileWriter writer(path, GetParam());
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string text = sampleText();
    EXPECT_THROW(
        {
            writer.write(text.data(), text.size());
            writer.close();
        },
        std::runtime_error);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

INSTANTIATE_TEST_SUITE_P(Formats, FileStreamsByFormat, testing::ValuesIn(kWritableFormats), formatName);

// Each case must be detected as UNKNOWN and read back byte for byte. This covers an empty file,
// bytes shorter than a format's leading bytes, and leading bytes followed by other text.
TEST(FileReaderDetection, FirstBytesDecideAndShortMagicsAreText) {
    struct Case {
        std::string bytes;
        CompressionFormat format;
    };
    const Case cases[] = {
        {"", CompressionFormat::UNKNOWN},
        {"BZ", CompressionFormat::UNKNOWN},
        {"BZx 1 0\n", CompressionFormat::UNKNOWN},
        {std::string("\xFD" "7zXZ\x01 rest", 11), CompressionFormat::UNKNOWN},
        {std::string("\xFD" "7zXZ", 5), CompressionFormat::UNKNOWN},
        {"\x28\xB5\x2F", CompressionFormat::UNKNOWN},
        {"c plain\n", CompressionFormat::UNKNOWN},
    };
    TempDir dir;
    for (const Case& c : cases) {
        writeBytes(dir / "f", c.bytes);
        FileReader reader(dir / "f");
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(readAll(reader), c.bytes);
    }
}

// A gzip file without a ".gz" suffix is decompressed, and a plain file named ".gz" is read as
// text.
TEST(FileReaderDetection, NamesAreIgnored) {
    TempDir dir;
    writeBytes(dir / "formula.cnf", compressed("1 0\n", CompressionFormat::GZIP));
    writeBytes(dir / "formula.cnf.gz", "2 0\n");
    EXPECT_EQ(readFile(dir / "formula.cnf"), "1 0\n");
    EXPECT_EQ(readFile(dir / "formula.cnf.gz"), "2 0\n");
}

class CompressedStreams : public testing::TestWithParam<CompressionFormat> {};

// Two compressed streams placed one after the other must read as their texts joined.
TEST_P(CompressedStreams, ConcatenatedStreamsReadAsOneText) {
    TempDir dir;
    writeBytes(dir / "f", compressed("1 2 0\n", GetParam()) + compressed("3 0\n", GetParam()));
    EXPECT_EQ(readFile(dir / "f"), "1 2 0\n3 0\n");
}

TEST_P(CompressedStreams, DamagedDataRaisesAnErrorNamingTheFile) {
    const std::string good = compressed(sampleText(), GetParam());
    std::string corrupt = good;
    // For zstd one bit of byte 4 is set. For the other formats 64 bytes from the middle on are
    // overwritten.
    if (GetParam() == CompressionFormat::ZSTD) {
        corrupt[4] = static_cast<char>(corrupt[4] | 0x08);  // reserved frame header bit
    } else {
        for (std::size_t i = good.size() / 2; i < good.size() / 2 + 64; ++i) corrupt[i] = '\x55';
    }
    // Of the damaged inputs, only the two-byte prefix may be read as plain text.
    const std::string damaged[] = {
        good.substr(0, good.size() / 2),  // truncated inside the data
        good.substr(0, good.size() - 3),  // truncated inside the trailer or last frame
        good.substr(0, 2),                // only the magic's first bytes... or the magic
        corrupt,
    };
    TempDir dir;
    const fs::path file = dir / "damaged.cnf";
    for (const std::string& bytes : damaged) {
        writeBytes(file, bytes);
        try {
            const std::string text = readFile(file);
            // A two-byte prefix of a longer magic is plain text; nothing else may succeed.
            EXPECT_EQ(bytes.size(), 2u) << "read " << text.size() << " bytes without an error";
            EXPECT_NE(GetParam(), CompressionFormat::GZIP);
        } catch (const std::runtime_error& error) {
            // Every failure must name the damaged file.
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        }
    }
}

// Caller hooks that count the work run without the caller's lock.
class UnlockCounter : public Korvanel::file_formats::CallerHooks {
public:
    // Counts each call and runs the work right away on the caller's thread.
    void runUnlocked(const std::function<void()>& work) const override {
        ++count;
        work();
    }
    mutable int count = 0;
};

// Each line is exactly 2^20 bytes: "c ", 2^20 - 3 x's and a line feed. Eight of them, each
// compressed separately, make 8 MiB of text from at most 64 KiB of input. The tiny file must never
// call runUnlocked, while the expanding one must call it at least 4 times.
TEST_P(CompressedStreams, ASmallFileReleasesTheCallersLockOnlyWhenItExpandsFar) {
    // Read on the caller's thread: a tiny file never releases the lock, a small
    // one holding 8 MiB of text releases it for all but its first blocks.
    const std::string line = "c " + std::string((1 << 20) - 3, 'x') + "\n";
    const std::string piece = compressed(line, GetParam());
    std::string expanding = compressed("p cnf 1 1\n", GetParam());
    for (int i = 0; i < 8; ++i) expanding += piece;
    expanding += compressed("1 0\n", GetParam());
    ASSERT_LE(expanding.size(), 64u * 1024);
    TempDir dir;
    writeBytes(dir / "tiny", compressed("p cnf 1 1\n1 0\n", GetParam()));
    writeBytes(dir / "expanding", expanding);

    const UnlockCounter tinyHooks;
    FileReader tiny(dir / "tiny", tinyHooks);
    EXPECT_EQ(readAll(tiny), "p cnf 1 1\n1 0\n");
    EXPECT_EQ(tinyHooks.count, 0);

    const UnlockCounter expandingHooks;
    FileReader reader(dir / "expanding", expandingHooks);
    std::string text = "p cnf 1 1\n";
    for (int i = 0; i < 8; ++i) text += line;
    EXPECT_TRUE(readAll(reader) == text + "1 0\n");
    EXPECT_GE(expandingHooks.count, 4);
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedStreams,
                         testing::Values(CompressionFormat::GZIP, CompressionFormat::BZIP2,
                                         CompressionFormat::XZ, CompressionFormat::ZSTD),
                         formatName);

// A missing path must raise filesystem_error with ENOENT and the path. A directory must raise
// filesystem_error with EISDIR.
TEST(FileReaderPaths, MissingPathAndDirectoryAreFilesystemErrors) {
    TempDir dir;
    try {
        FileReader reader(dir / "missing.cnf");
        FAIL();
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("Path does not exist"), std::string::npos);
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(error.path1(), dir / "missing.cnf");
    }
    try {
        FileReader reader(dir.path());
        FAIL();
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("Not a regular file"), std::string::npos);
        EXPECT_EQ(error.code(), std::errc::is_a_directory);
    }
}

// The FIFO is fed gzip data, which must be detected through the FIFO. The plain pipe is then read
// through its /dev/fd path until the writer closes it.
TEST(FileReaderPipes, FifoAndDescriptorPathsReadFully) {
    TempDir dir;
    const std::string text = sampleText();
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        PipeFeeder feeder(fifo, compressed(text, CompressionFormat::GZIP));
        FileReader reader(fifo);
        EXPECT_EQ(reader.format(), CompressionFormat::GZIP);
        EXPECT_TRUE(readAll(reader) == text);
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        for (std::size_t done = 0; done < text.size();) {
            // Writing at most 5 bytes per call makes the reader see many short reads.
            const ssize_t n = ::write(fds[1], text.data() + done, std::min<std::size_t>(text.size() - done, 5));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    const std::string read = readFile("/dev/fd/" + std::to_string(fds[0]));
    writer.join();
    ::close(fds[0]);
    EXPECT_TRUE(read == text) << "read " << read.size() << " of " << text.size() << " bytes";
}

void ignoreSignal(int) {}

// Runs in a death-test child, using the threadsafe style because the child starts a thread. Exit
// code 0 means the text came back whole despite the signals, 1 means it came back wrong, and 2 or
// 3 mean the setup failed.
TEST(FileReaderPipes, InterruptedReadsAreRetried) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [] {
        struct sigaction action {};
        action.sa_handler = ignoreSignal;  // no SA_RESTART: blocked reads fail with EINTR
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, nullptr);
        int fds[2];
        if (::pipe(fds) != 0) std::_Exit(2);
        const pthread_t reader = pthread_self();
        // Five SIGUSR1 signals, 20 ms apart, hit the reader while it is blocked on the still-empty
        // pipe. Only after them are the data written and the pipe closed.
        std::thread writer([&] {
            for (int i = 0; i < 5; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                pthread_kill(reader, SIGUSR1);
            }
            const std::string text = "p cnf 1 1\n1 0\n";
            if (::write(fds[1], text.data(), text.size()) < 0) std::_Exit(3);
            ::close(fds[1]);
        });
        const std::string text = readFile("/dev/fd/" + std::to_string(fds[0]));
        writer.join();
        std::_Exit(text == "p cnf 1 1\n1 0\n" ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// Asking for the UNKNOWN format is refused before the existing file is touched. A missing parent
// folder raises filesystem_error naming that folder, and the folder is not created.
TEST(FileWriterPaths, RefusalsTouchNothing) {
    TempDir dir;
    writeBytes(dir / "kept.cnf", "p cnf 0 0\n");
    EXPECT_THROW(FileWriter(dir / "kept.cnf", CompressionFormat::UNKNOWN), std::invalid_argument);
    EXPECT_EQ(readBytes(dir / "kept.cnf"), "p cnf 0 0\n");
    try {
        FileWriter writer(dir / "missing" / "out.cnf");
        FAIL();
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("Parent directory does not exist"), std::string::npos);
        EXPECT_EQ(error.path1(), dir / "missing");
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Opening a directory for writing must fail with the path in the message and the EISDIR reason
// appearing exactly once: find and rfind agree, and the text is present.
TEST(FileWriterPaths, UnopenablePathNamesTheFileAndTheReasonOnce) {
    TempDir dir;
    try {
        FileWriter writer(dir.path());
        FAIL() << "a directory opened for writing";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        const std::string reason = std::generic_category().message(EISDIR);
        EXPECT_NE(text.find(dir.path().string()), std::string::npos) << text;
        EXPECT_EQ(text.find(reason), text.rfind(reason)) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
    }
}

// Until close the old content stays readable, and only close replaces it with what was written.
TEST(FileWriterPaths, AnExistingFileKeepsItsContentUntilTheWriterCloses) {
    TempDir dir;
    writeBytes(dir / "old.cnf", "old content\n");
    FileWriter writer(dir / "old.cnf");
    writer.write("new\n", 4);
    EXPECT_EQ(readBytes(dir / "old.cnf"), "old content\n");
    writer.close();
    EXPECT_EQ(readBytes(dir / "old.cnf"), "new\n");
}

// Move assignment first completes second's own file, b.gz, which reads back empty. It then
// continues a.gz, so that file holds both writes. The moved-from writer and reader throw
// logic_error when used.
TEST(FileStreamsMoves, MovedObjectsKeepTheirStreams) {
    TempDir dir;
    {
        FileWriter first(dir / "a.gz", CompressionFormat::GZIP);
        first.write("a\n", 2);
        FileWriter second(dir / "b.gz", CompressionFormat::GZIP);
        second = std::move(first);  // completes b.gz, takes over a.gz
        EXPECT_EQ(readFile(dir / "b.gz"), "");
        second.write("b\n", 2);
        EXPECT_THROW(first.write("x", 1), std::logic_error);
    }
    EXPECT_EQ(readFile(dir / "a.gz"), "a\nb\n");

    FileReader reader(dir / "a.gz");
    FileReader moved(std::move(reader));
    EXPECT_EQ(readAll(moved), "a\nb\n");
    EXPECT_THROW(reader.format(), std::logic_error);
}

}  // namespace
