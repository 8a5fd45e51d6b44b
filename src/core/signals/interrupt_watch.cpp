#include "core/signals/interrupt_watch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "korvanel/exceptions.hpp"

namespace Korvanel::Core::signals {
namespace {

// The handler writes signal numbers into the signal pipe (non-blocking, so a
// full pipe drops the signal instead of blocking the handler). A stop wakes
// the watcher through the separate wake pipe, which is emptied after every
// join, so a wake-up can never end a later watch.
std::atomic<int> signalWriteEnd{-1};
int signalReadEnd = -1;
int wakeReadEnd = -1;
int wakeWriteEnd = -1;

std::atomic<bool> watching{false};

// Signals recorded by watchers and not yet taken, oldest first. A watcher
// records one, a solve call takes one, so a signal recorded while an earlier
// one still waits for its call is kept for another call. Its own lock: the
// watcher must not wait for the watch mutex, which a stop holds to join it.
struct RecordedSignals {
    std::mutex mutex;
    std::vector<int32_t> numbers;
};

// Never destroyed: a watcher may still run while the process exits.
std::mutex& watchMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::thread& watcherThread() {
    static auto* thread = new std::thread;
    return *thread;
}
RecordedSignals& recordedSignals() {
    static auto* recorded = new RecordedSignals;
    return *recorded;
}

void report(const char* message) {
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Closed on exec: child processes never inherit the watch's descriptors.
bool makePipe(int ends[2], int flags) { return pipe2(ends, O_CLOEXEC | flags) == 0; }

// The signal pipe and the wake pipe; false, with nothing left open, when
// either cannot be made.
bool makePipes(int signalEnds[2], int wakeEnds[2]) {
    if (!makePipe(signalEnds, 0)) return false;
    if (!makePipe(wakeEnds, O_NONBLOCK)) {
        close(signalEnds[0]);
        close(signalEnds[1]);
        return false;
    }
    fcntl(signalEnds[1], F_SETFL, fcntl(signalEnds[1], F_GETFL) | O_NONBLOCK);
    return true;
}

// Puts `fresh` in the place of the descriptor `number`, which stays valid
// throughout: the handler may write to it at any moment.
void replaceDescriptor(int fresh, int number) {
    dup3(fresh, number, O_CLOEXEC);
    close(fresh);
}

// A forked child has none of its parent's threads: its watch starts idle,
// without a watcher to wake or join, with a lock that no thread holds, and
// with pipes of its own, so that neither process reads the other's signals
// and wake-ups. What its parent recorded stays with the parent.
void startIdleInChild() {
    new (&watchMutex()) std::mutex;
    new (&watcherThread()) std::thread;
    watching.store(false);
    new (&recordedSignals()) RecordedSignals;
    int signalEnds[2];
    int wakeEnds[2];
    if (!makePipes(signalEnds, wakeEnds)) return;  // out of descriptors: shared pipes
    replaceDescriptor(signalEnds[0], signalReadEnd);
    replaceDescriptor(signalEnds[1], signalWriteEnd.load());
    replaceDescriptor(wakeEnds[0], wakeReadEnd);
    replaceDescriptor(wakeEnds[1], wakeWriteEnd);
}

// Creates the pipes and installs the handlers once; holds the watch mutex.
void setUpOnce() {
    if (signalReadEnd != -1) return;
    int signalEnds[2];
    int wakeEnds[2];
    if (!makePipes(signalEnds, wakeEnds)) throw std::runtime_error("pipe() failed.");
    signalReadEnd = signalEnds[0];
    wakeReadEnd = wakeEnds[0];
    wakeWriteEnd = wakeEnds[1];
    signalWriteEnd.store(signalEnds[1]);
    watcherThread();  // made before a child can need them
    recordedSignals();
    pthread_atfork(nullptr, nullptr, startIdleInChild);

    struct sigaction action {};
    action.sa_handler = relaySignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Reads exactly one 4-byte message; false when the pipe fails.
bool readNumber(int32_t& number) {
    auto* bytes = reinterpret_cast<char*>(&number);
    size_t received = 0;
    while (received < sizeof number) {
        const ssize_t n = read(signalReadEnd, bytes + received, sizeof number - received);
        if (n > 0) {
            received += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// Blocks until a signal number or a wake-up arrives; true with the number read
// for a signal, false for a wake-up or a failed pipe. Signals take precedence.
bool awaitSignal(int32_t& number) {
    pollfd fds[2] = {{signalReadEnd, POLLIN, 0}, {wakeReadEnd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[0].revents & POLLIN) return readNumber(number);
        return false;
    }
}

void callInterrupt(detail::InterruptFunction interrupt, void* solver) {
    try {
        interrupt(solver);
    } catch (const UnsupportedMethodException&) {
        report("'interrupt' method not implemented");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "'interrupt' failed: %s\n", error.what());
        std::fflush(stderr);
    } catch (...) {
        report("'interrupt' failed");
    }
}

// Without memory for it, the signal is dropped, as a full pipe drops one.
void record(int32_t number) {
    RecordedSignals& recorded = recordedSignals();
    std::lock_guard<std::mutex> lock(recorded.mutex);
    try {
        recorded.numbers.push_back(number);
    } catch (const std::bad_alloc&) {
    }
}

// 0 when nothing waits.
int32_t takeOldest() {
    RecordedSignals& recorded = recordedSignals();
    std::lock_guard<std::mutex> lock(recorded.mutex);
    if (recorded.numbers.empty()) return 0;
    const int32_t number = recorded.numbers.front();
    recorded.numbers.erase(recorded.numbers.begin());
    return number;
}

void runWatcher(detail::InterruptFunction interrupt, void* solver) noexcept {
    int32_t number = 0;
    if (awaitSignal(number) && number != 0) {
        callInterrupt(interrupt, solver);
        record(number);
    }
    watching.store(false);
}

void drainWakePipe() {
    char buffer[64];
    for (;;) {
        const ssize_t n = read(wakeReadEnd, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        return;  // empty (EAGAIN) or failed
    }
}

}  // namespace

namespace detail {

void startWatch(InterruptFunction interrupt, void* solver) {
    std::lock_guard<std::mutex> lock(watchMutex());
    setUpOnce();
    if (watching.exchange(true)) return;  // another solve's watcher serves
    std::thread& thread = watcherThread();
    if (thread.joinable()) thread.join();  // ended after a signal, not yet joined

    // The watcher is born with SIGINT and SIGTERM blocked, so the handler
    // never runs on it and its waits are not cut short by them.
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    try {
        thread = std::thread(runWatcher, interrupt, solver);
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        watching.store(false);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace detail

void stopWatchingForInterrupt() {
    std::lock_guard<std::mutex> lock(watchMutex());
    std::thread& thread = watcherThread();
    if (!thread.joinable()) return;
    if (watching.load()) {
        const char wake = 0;
        while (write(wakeWriteEnd, &wake, 1) < 0 && errno == EINTR) {
        }
    }
    thread.join();
    drainWakePipe();
}

SignalOutcome takeReceivedSignal() {
    switch (takeOldest()) {
        case 0:
            return SignalOutcome::NO_SIGNAL;
        case SIGINT:
            return SignalOutcome::INTERRUPTED;
        case SIGTERM:
            return SignalOutcome::TERMINATED;
        default:
            return SignalOutcome::UNKNOWN_SIGNAL;
    }
}

void relaySignal(int signal) {
    const int savedErrno = errno;
    const int writeEnd = signalWriteEnd.load();
    if (writeEnd != -1) {
        const int32_t number = signal;
        // A single 4-byte write is atomic on a pipe; when the pipe is full the
        // signal is dropped, as earlier ones are still waiting there.
        [[maybe_unused]] const ssize_t written = write(writeEnd, &number, sizeof number);
    }
    errno = savedErrno;
}

}  // namespace Korvanel::Core::signals
