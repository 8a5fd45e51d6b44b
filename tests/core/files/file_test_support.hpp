#pragma once

// Temporary files, raw bytes and exception descriptions for the file tests.

#include "core/files/file_writer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int fd = -1;
        while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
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

}  // namespace korvanel_test
