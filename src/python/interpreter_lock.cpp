#include "python/interpreter_lock.hpp"

#include <nanobind/nanobind.h>

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace korvanel_python {

void park_exiting_thread() noexcept {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) pause();
}

InterpreterLock::InterpreterLock() noexcept {
    if (thread_holds_lock()) return;
    if (!nanobind::is_alive()) {
        held_ = false;
        return;
    }
    state_ = exit_safe([] { return PyGILState_Ensure(); });
    taken_ = true;
}

InterpreterLock::~InterpreterLock() {
    if (taken_) PyGILState_Release(state_);
}

InterpreterUnlocked::~InterpreterUnlocked() {
    // Past the binding layer's shutdown the thread state is gone: the thread
    // can never return into Python.
    if (!nanobind::is_alive()) park_exiting_thread();
    exit_safe([this] { PyEval_RestoreThread(state_); });
}

}  // namespace korvanel_python
