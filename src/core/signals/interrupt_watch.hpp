#pragma once

#include <cstdint>

namespace Korvanel::Core::signals {

// How a watched solve ended.
enum class SignalOutcome : int32_t {
    UNKNOWN_SIGNAL = 0,  // another signal number was recorded
    NO_SIGNAL = 1,
    INTERRUPTED = 2,  // SIGINT
    TERMINATED = 3,   // SIGTERM
};

namespace detail {
using InterruptFunction = void (*)(void* solver);
void startWatch(InterruptFunction interrupt, void* solver);
}  // namespace detail

// Starts a watcher thread that calls solver.interrupt() when SIGINT or SIGTERM
// arrives. The first call creates the signal pipe and installs the handlers,
// which stay for the rest of the process. While another solve is watched, the
// call starts nothing. Throws std::runtime_error "pipe() failed." or the
// standard thread-creation error; the watch then stays idle. A child forked
// at any moment starts with an idle watch and pipes of its own.
template <class T>
void watchForInterrupt(T& solver) {
    detail::startWatch([](void* watched) { static_cast<T*>(watched)->interrupt(); }, &solver);
}

// Wakes and joins the watcher, also one that already ended after a signal.
void stopWatchingForInterrupt();

// The oldest outcome recorded by a watcher and not yet taken, removed by the
// call: each recorded signal is taken once.
SignalOutcome takeReceivedSignal();

// The handler installed for SIGINT and SIGTERM: passes the number to the watcher.
void relaySignal(int signal);

}  // namespace Korvanel::Core::signals
