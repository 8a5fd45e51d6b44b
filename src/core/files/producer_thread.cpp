/*
 * Starts producer threads with asynchronous signals blocked, and provides the eventfd that
 * ProducerThread creates and its destructor signals to wake a producer waiting in poll().
 */
#include "core/files/producer_thread.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <pthread.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace Korvanel::file_formats::detail {

namespace {

// Blocks every asynchronous signal in the calling thread while it lives, so a
// thread started meanwhile inherits the blocked mask.
class AsyncSignalsBlocked {
public:
    AsyncSignalsBlocked() noexcept {
        sigset_t blocked;
        sigfillset(&blocked);
        // Signals raised by a thread's own faults stay unblocked, so they still reach the thread
        // that caused them.
        for (const int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
            sigdelset(&blocked, synchronous);
        }
        pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }
    ~AsyncSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    AsyncSignalsBlocked(const AsyncSignalsBlocked&) = delete;
    AsyncSignalsBlocked& operator=(const AsyncSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

}  // namespace

std::thread startQuietThread(std::function<void()> body) {
    // The new thread inherits the mask in force as it is created; the guard then restores the
    // caller's mask when this returns.
    const AsyncSignalsBlocked blocked;
    return std::thread(std::move(body));
}

UniqueFd makeEventFd() {
    // Nonblocking, so a write that would overflow the counter fails instead of waiting.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    return UniqueFd(fd);
}

void signalEventFd(int fd) noexcept {
    const std::uint64_t one = 1;
    // The result is ignored: a write refused because the counter is near its maximum still leaves
    // the descriptor readable.
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

}  // namespace Korvanel::file_formats::detail
