#include "core/files/descriptor.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ios>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

namespace {

std::string systemMessage(int error) {
    return std::generic_category().message(error);
}

// Blocks SIGPIPE in the calling thread while it lives, so that writing to a
// closed pipe fails with EPIPE instead of ending the process. A SIGPIPE raised
// by our own write is consumed before the old mask comes back.
class SigpipeBlock {
public:
    SigpipeBlock() noexcept {
        sigemptyset(&pipeSet_);
        sigaddset(&pipeSet_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSet_, &oldMask_);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

    void consumeOwnSignal() noexcept {
        if (wasPending_) return;
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeSet_, nullptr, &zero) == -1 && errno == EINTR) {
        }
    }

    ~SigpipeBlock() { pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr); }

private:
    sigset_t pipeSet_;
    sigset_t oldMask_;
    bool wasPending_ = false;
};

bool checksCaller(const Wait& wait) {
    return wait.caller != nullptr && wait.caller->checksInterruption();
}

// After a wait timed out or was cut short by a signal.
void checkCaller(const Wait& wait) {
    if (wait.caller != nullptr) wait.caller->checkInterruption();
}

// Waits until `fd` is ready for `events` (or has hung up or failed, which the
// next read or write reports).
void awaitReady(int fd, short events, const Wait& wait, const std::filesystem::path& path) {
    pollfd fds[2] = {{fd, events, 0}, {wait.stopFd, POLLIN, 0}};
    const nfds_t count = wait.stopFd >= 0 ? 2 : 1;
    const int timeout = checksCaller(wait) ? kInterruptionCheckMs : -1;
    for (;;) {
        const int ready = ::poll(fds, count, timeout);
        if (ready > 0) {
            if (count == 2 && fds[1].revents != 0) throw StopRequested{};
            return;
        }
        if (ready < 0 && errno != EINTR) {
            throw FileError("Error waiting for " + quoted(path) + ": " + systemMessage(errno));
        }
        checkCaller(wait);
    }
}

bool isFifo(int folder, const std::string& name) {
    struct stat status {};
    return ::fstatat(folder, name.c_str(), &status, 0) == 0 && S_ISFIFO(status.st_mode);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() { close(); }

int UniqueFd::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int UniqueFd::close() noexcept {
    if (fd_ < 0) return 0;
    const int fd = release();
    // Linux releases the descriptor even when close fails; never retry.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

void pauseBeforeRetry(const Wait& wait) {
    const timespec pause{0, kInterruptionCheckMs * 1000000L};
    nanosleep(&pause, nullptr);
    checkCaller(wait);
}

OpenFile openFile(const std::filesystem::path& path, int flags, const char* purpose, const Wait& wait) {
    return openFile(AT_FDCWD, path.string(), path, flags, purpose, wait);
}

OpenFile openFile(int folder, const std::string& name, const std::filesystem::path& shown, int flags,
                  const char* purpose, const Wait& wait) {
    int fd;
    for (;;) {
        fd = ::openat(folder, name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd >= 0) break;
        if (errno == EINTR) {
            checkCaller(wait);
        } else if (errno == ENXIO && (flags & O_ACCMODE) == O_WRONLY && isFifo(folder, name)) {
            pauseBeforeRetry(wait);  // a FIFO without a reader yet
        } else if (errno == EWOULDBLOCK) {
            // Another process's lease (a file server's), which the system now
            // asks it to give up: a blocking open would wait for that too.
            pauseBeforeRetry(wait);
        } else {
            const int error = errno;
            // The error code's text is appended by the exception itself.
            throw std::ios_base::failure("Cannot open " + quoted(shown) + " for " + purpose,
                                         std::error_code(error, std::generic_category()));
        }
    }
    OpenFile file{UniqueFd(fd)};
    file.mayWait = ::fstat(fd, &file.status) != 0 || !S_ISREG(file.status.st_mode);
    return file;
}

std::size_t readSome(const OpenFile& file, char* data, std::size_t size,
                     const std::filesystem::path& path, const Wait& wait) {
    // A FIFO opened without blocking reads as ended until a writer comes, so
    // anything but a regular file is read only once poll() says so.
    if (file.mayWait) awaitReady(file.fd.get(), POLLIN, wait, path);
    for (;;) {
        const ssize_t n = ::read(file.fd.get(), data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EAGAIN) {
            awaitReady(file.fd.get(), POLLIN, wait, path);
        } else if (errno == EINTR) {
            checkCaller(wait);
        } else {
            throw FileError("Error reading " + quoted(path) + ": " + systemMessage(errno));
        }
    }
}

void writeAll(const OpenFile& file, const char* data, std::size_t size,
              const std::filesystem::path& path, const Wait& wait, std::string_view noRoomNote) {
    // Only a pipe or a socket raises SIGPIPE, and neither is a regular file.
    std::optional<SigpipeBlock> block;
    if (file.mayWait) block.emplace();
    while (size > 0) {
        const ssize_t n = ::write(file.fd.get(), data, size);
        if (n < 0) {
            const int error = errno;
            if (error == EAGAIN) {
                awaitReady(file.fd.get(), POLLOUT, wait, path);
                continue;
            }
            if (error == EINTR) {
                checkCaller(wait);
                continue;
            }
            if (error == EPIPE && block) block->consumeOwnSignal();
            std::string message = "Error writing " + quoted(path) + ": " + systemMessage(error);
            if (error == ENOSPC || error == EDQUOT) message += noRoomNote;
            throw FileError(message);
        }
        if (n == 0) {
            throw FileError("Error writing " + quoted(path) + ": no progress");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t writeWithoutWaiting(const OpenFile& file, const char* data, std::size_t size) noexcept {
    std::optional<SigpipeBlock> block;
    if (file.mayWait) block.emplace();
    const ssize_t n = ::write(file.fd.get(), data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EPIPE && block) block->consumeOwnSignal();
    return 0;
}

}  // namespace Korvanel::file_formats::detail
