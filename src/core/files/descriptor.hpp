#pragma once

// File descriptor helpers shared by FileReader and FileWriter.

#include "core/files/caller_hooks.hpp"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace Korvanel::file_formats::detail {

// An I/O error whose message already names the file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown on a helper thread whose wait saw its stop descriptor become
// readable. Not a std::exception, so that no error handler takes it for one.
struct StopRequested {};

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

// How a read, a write or an open that cannot go on yet waits.
struct Wait {
    // On the caller's thread: its interruption checks.
    const CallerHooks* caller = nullptr;
    // On a helper thread: becomes readable when the thread must stop; the
    // wait then throws StopRequested.
    int stopFd = -1;
};

// An open file. Reads and writes on anything but a regular file may have to
// wait; they do so in poll() under a Wait, never inside the read or write.
struct OpenFile {
    UniqueFd fd;
    bool mayWait = false;
    // Its status at the open (by openFile; mayWait where it could not be read).
    struct stat status {};
};

// Quoted path for messages.
std::string quoted(const std::filesystem::path& path);

// Pauses kInterruptionCheckMs before another attempt at what cannot go on yet
// (a FIFO without a reader, a file that another write of this process copies
// into), then runs the caller's interruption check.
void pauseBeforeRetry(const Wait& wait);

// Opens `path` with `flags`, adding O_CLOEXEC and O_NONBLOCK: opening a FIFO
// never blocks (a FIFO opened for writing waits for its reader, and a file
// another process holds a lease on waits for its release, under `wait`).
// Throws std::ios_base::failure naming the file when it fails.
OpenFile openFile(const std::filesystem::path& path, int flags, const char* purpose, const Wait& wait);
// The same for the entry `name` of the open folder `folder` (or AT_FDCWD);
// messages name `shown`.
OpenFile openFile(int folder, const std::string& name, const std::filesystem::path& shown, int flags,
                  const char* purpose, const Wait& wait);

// Reads up to `size` bytes; returns 0 only at the end of the file. Waits for
// data under `wait`. Throws FileError on an I/O error.
std::size_t readSome(const OpenFile& file, char* data, std::size_t size,
                     const std::filesystem::path& path, const Wait& wait);

// Writes all `size` bytes, waiting for room under `wait`. A closed pipe is an
// error (EPIPE), never a SIGPIPE. Throws FileError naming the file; where the
// file system or a quota has no room left, its message ends with `noRoomNote`.
void writeAll(const OpenFile& file, const char* data, std::size_t size,
              const std::filesystem::path& path, const Wait& wait, std::string_view noRoomNote = {});

// Writes what the file takes of the `size` bytes at once, never waiting; a
// closed pipe is no SIGPIPE. Returns the number written (0 after an error).
std::size_t writeWithoutWaiting(const OpenFile& file, const char* data, std::size_t size) noexcept;

}  // namespace Korvanel::file_formats::detail
