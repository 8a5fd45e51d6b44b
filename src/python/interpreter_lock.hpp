#pragma once

// The interpreter lock for native code that may still run while the
// interpreter exits. Once finalization has begun, CPython 3.12 ends any other
// thread that takes the lock with pthread_exit(), and so does Python code that
// takes it back. That exit unwinds the thread's stack by force, and through
// C++ frames it ends the process: in a noexcept function or a destructor (one
// that takes the lock back) it aborts, and a catch (...) that keeps it (the
// binding layer's own) crashes. So every place where native code takes the
// lock or calls into Python goes through these helpers, which stop that
// unwinding where it starts and park the thread for good: it holds nothing
// that the exit needs, never runs again, and the process exits with the status
// the program gives.

#include <Python.h>

#include <cxxabi.h>
#include <utility>

namespace korvanel_python {

// Blocks the calling thread for the rest of the process.
[[noreturn]] void park_exiting_thread() noexcept;

// Whether the calling thread holds the interpreter lock.
inline bool thread_holds_lock() noexcept { return _PyThreadState_UncheckedGet() != nullptr; }

// Runs `enter`, which takes the interpreter lock or runs Python code; if the
// interpreter ends the thread meanwhile, parks it instead.
template <class Enter>
decltype(auto) exit_safe(Enter &&enter) {
    try {
        return std::forward<Enter>(enter)();
    } catch (abi::__forced_unwind &) {
        park_exiting_thread();
    }
}

// Holds the interpreter lock for its scope, taking it if the calling thread
// does not hold it (on any thread, also one the interpreter has never seen).
// Takes nothing and tests false once the binding layer has shut down.
class InterpreterLock {
public:
    InterpreterLock() noexcept;
    InterpreterLock(const InterpreterLock &) = delete;
    InterpreterLock &operator=(const InterpreterLock &) = delete;
    ~InterpreterLock();

    explicit operator bool() const noexcept { return held_; }

private:
    bool held_ = true;
    bool taken_ = false;
    PyGILState_STATE state_{};
};

// Releases the calling thread's interpreter lock for its scope and takes it
// back at the end.
class InterpreterUnlocked {
public:
    InterpreterUnlocked() noexcept : state_(PyEval_SaveThread()) {}
    InterpreterUnlocked(const InterpreterUnlocked &) = delete;
    InterpreterUnlocked &operator=(const InterpreterUnlocked &) = delete;
    ~InterpreterUnlocked();

private:
    PyThreadState *state_;
};

}  // namespace korvanel_python
