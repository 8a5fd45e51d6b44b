#pragma once

// Temporary files, raw bytes and exception descriptions for the file tests.

#include "core/files/block_buffer.hpp"
#include "core/files/caller_hooks.hpp"
#include "core/files/file_writer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "temp_dir.hpp"

namespace korvanel_test {

namespace fs = std::filesystem;
using Korvanel::file_formats::CompressionFormat;

inline constexpr CompressionFormat kWritableFormats[] = {
    CompressionFormat::NONE, CompressionFormat::GZIP, CompressionFormat::BZIP2,
    CompressionFormat::XZ, CompressionFormat::ZSTD};

inline constexpr CompressionFormat kCompressedFormats[] = {
    CompressionFormat::GZIP, CompressionFormat::BZIP2, CompressionFormat::XZ, CompressionFormat::ZSTD};

inline std::string formatName(const testing::TestParamInfo<CompressionFormat>& info) {
    switch (info.param) {
        case CompressionFormat::NONE: return "none";
        case CompressionFormat::GZIP: return "gzip";
        case CompressionFormat::BZIP2: return "bzip2";
        case CompressionFormat::XZ: return "xz";
        case CompressionFormat::ZSTD: return "zstd";
        default: return "unknown";
    }
}

// Several hundred kilobytes of DIMACS-like text, beyond every internal buffer.
inline std::string sampleText() {
    std::ostringstream text;
    text << "p cnf 1000 40000\n";
    for (int i = 0; i < 40000; ++i) text << (i % 997 + 1) << " -" << (i % 13 + 1) << " 0\n";
    return text.str();
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `text` compressed by the library's own writer.
inline std::string compressed(const std::string& text, CompressionFormat format) {
    TempDir dir;
    const fs::path file = dir / "data";
    {
        Korvanel::file_formats::FileWriter writer(file, format);
        writer.write(text.data(), text.size());
        writer.close();
    }
    return readBytes(file);
}

// "<kind>: <message>" of the exception, kind being the most specific of
// invalid_argument, out_of_range, filesystem_error, runtime_error.
inline std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::invalid_argument& e) {
        return std::string("invalid_argument: ") + e.what();
    } catch (const std::out_of_range& e) {
        return std::string("out_of_range: ") + e.what();
    } catch (const fs::filesystem_error& e) {
        return std::string("filesystem_error: ") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("exception: ") + e.what();
    }
}

// A text read by a DIMACS reader, with the outcome of a strict and of a
// lenient read.
struct ReadCase {
    const char* name;
    std::string content;
    std::string strict;
    std::string lenient;
};

inline void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

inline std::string caseName(const testing::TestParamInfo<ReadCase>& info) { return info.param.name; }

inline const std::string kInvalid = "runtime_error: Invalid character found";
inline const std::string kNoFinalZero = "runtime_error: The last clause is not terminated by 0";

// Where the reader's first block of a plain file larger than it ends, near
// each of these offsets: a CR LF pair starting at kFirstBlock - 1 is split.
inline const std::size_t kOffsetsAroundFirstBlockEnd[] = {
    Korvanel::file_formats::detail::kFirstBlock - 2, Korvanel::file_formats::detail::kFirstBlock - 1,
    Korvanel::file_formats::detail::kFirstBlock, Korvanel::file_formats::detail::kFirstBlock + 1};

// `head`, then a comment line padded so that its CR LF end starts at byte
// `at`, then `tail`.
inline std::string withCommentEndingAt(std::size_t at, const std::string& head, const std::string& tail) {
    std::string text = head + "c ";
    text.append(at - text.size(), 'x');
    return text + "\r\n" + tail;
}

// Opens the FIFO `path` for writing (without blocking) once a reader has
// opened it; -1 when none comes before `deadline` or the open fails.
inline int openWriteEndOnceRead(const fs::path& path, std::chrono::steady_clock::time_point deadline) {
    int fd = -1;
    while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fd;
}

// Feeds `bytes` into the FIFO or pipe path from another thread, as soon as a
// reader opens it; gives up after a few seconds so a failing test cannot hang.
class PipeFeeder {
public:
    PipeFeeder(fs::path path, std::string bytes)
        : thread_([path = std::move(path), bytes = std::move(bytes), this] { feed(path, bytes); }) {}
    ~PipeFeeder() { thread_.join(); }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

private:
    void feed(const fs::path& path, const std::string& bytes) {
        const int fd = openWriteEndOnceRead(path, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (std::size_t done = 0; done < bytes.size();) {
            // Small pieces, so the reader sees many short reads.
            const ssize_t n = ::write(fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 3000));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    std::thread thread_;
};

// Feeds `bytes` into a new FIFO one byte at a time, each only after the
// reader has taken the one before, so that every read returns a single byte
// and every token and line is split at every position.
class ByteByByteFifo {
public:
    ByteByByteFifo(const fs::path& path, std::string bytes) : path_(path) {
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        thread_ = std::thread([this, bytes = std::move(bytes)] { feed(bytes); });
    }
    ~ByteByByteFifo() { thread_.join(); }
    ByteByByteFifo(const ByteByByteFifo&) = delete;
    ByteByByteFifo& operator=(const ByteByByteFifo&) = delete;

private:
    void feed(const std::string& bytes) {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);  // a reader that stopped early: EPIPE
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const int fd = openWriteEndOnceRead(path_, deadline);
        if (fd < 0) return;
        for (const char byte : bytes) {
            if (::write(fd, &byte, 1) != 1 || !awaitTaken(fd, deadline)) break;
        }
        ::close(fd);
    }

    // Waits until the reader has taken everything; false when it is gone.
    static bool awaitTaken(int fd, std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            int unread = 0;
            if (::ioctl(fd, FIONREAD, &unread) != 0) return false;
            if (unread == 0) return true;
            pollfd writer{fd, POLLOUT, 0};
            if (::poll(&writer, 1, 0) < 0 || (writer.revents & POLLERR) != 0) return false;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    fs::path path_;
    std::thread thread_;
};

// Caller hooks whose interruption check throws Interrupted from its
// `throwAt`-th call on.
struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

class InterruptingHooks : public Korvanel::file_formats::CallerHooks {
public:
    explicit InterruptingHooks(int throwAt) : throwAt_(throwAt) {}
    void checkInterruption() const override {
        if (++checks_ >= throwAt_) throw Interrupted();
    }
    bool checksInterruption() const override { return true; }
    int checks() const { return checks_; }

private:
    int throwAt_;
    mutable std::atomic<int> checks_{0};
};

// The number of threads of this process.
inline std::size_t threadCount() {
    const fs::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(fs::begin(tasks), fs::end(tasks)));
}

// The thread count once threads already joined are gone: a joined thread
// leaves /proc/self/task a moment after the join returns, later on a busy
// machine. Waits at most 5 s for the count to come down to `expected`.
inline std::size_t threadCountAfterJoins(std::size_t expected) {
    std::size_t count = threadCount();
    for (int pause = 0; count > expected && pause < 500; ++pause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = threadCount();
    }
    return count;
}

// Where a test text is read from.
enum class Source { File, ByteByByteFifo };

inline const char* sourceName(Source source) {
    return source == Source::File ? "file" : "FIFO fed byte by byte";
}

// Runs `read` on a path that yields `content` as `source` says; returns the
// description of the error it raised, or "" when it succeeded.
inline std::string readFrom(Source source, const std::string& content,
                            const std::function<void(const fs::path&)>& read) {
    TempDir dir;
    const fs::path path = dir / "text";
    std::optional<ByteByByteFifo> fifo;
    if (source == Source::File) {
        writeBytes(path, content);
    } else {
        fifo.emplace(path, content);
    }
    try {
        read(path);
    } catch (...) {
        return describe(std::current_exception());
    }
    return "";
}

}  // namespace korvanel_test
