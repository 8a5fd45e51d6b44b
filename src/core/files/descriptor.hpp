#pragma once

// File descriptor helpers shared by FileReader and FileWriter.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Korvanel::file_formats::detail {

// An I/O error whose message already names the file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owns one open file descriptor.
class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const noexcept { return fd_; }
    int release() noexcept;
    // Closes the descriptor; returns the errno of a failed close, 0 otherwise.
    int close() noexcept;

private:
    int fd_ = -1;
};

// Quoted path for messages.
std::string quoted(const std::filesystem::path& path);

// Opens `path` with `flags` (O_CLOEXEC added), retrying EINTR; throws
// std::ios_base::failure naming the file when it fails.
UniqueFd openFile(const std::filesystem::path& path, int flags, const char* purpose);

// Reads up to `size` bytes, retrying EINTR; returns 0 only at the end of the
// file. Throws FileError on an I/O error.
std::size_t readSome(int fd, char* data, std::size_t size, const std::filesystem::path& path);

// Writes all `size` bytes, retrying EINTR and short writes. A closed pipe is an
// error (EPIPE), never a SIGPIPE. Throws std::runtime_error naming the file.
void writeAll(int fd, const char* data, std::size_t size, const std::filesystem::path& path);

}  // namespace Korvanel::file_formats::detail
