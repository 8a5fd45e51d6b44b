#include "core/files/descriptor.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ios>
#include <pthread.h>
#include <stdexcept>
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

UniqueFd openFile(const std::filesystem::path& path, int flags, const char* purpose) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // The error code's text is appended by the exception itself.
        throw std::ios_base::failure("Cannot open " + quoted(path) + " for " + purpose,
                                     std::error_code(error, std::generic_category()));
    }
    return UniqueFd(fd);
}

std::size_t readSome(int fd, char* data, std::size_t size, const std::filesystem::path& path) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        throw FileError("Error reading " + quoted(path) + ": " + systemMessage(errno));
    }
}

void writeAll(int fd, const char* data, std::size_t size, const std::filesystem::path& path) {
    SigpipeBlock block;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error == EPIPE) block.consumeOwnSignal();
            throw FileError("Error writing " + quoted(path) + ": " + systemMessage(error));
        }
        if (n == 0) {
            throw FileError("Error writing " + quoted(path) + ": no progress");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace Korvanel::file_formats::detail
