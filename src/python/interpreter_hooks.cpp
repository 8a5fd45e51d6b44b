/*
 * Implements the file-code hooks with the RAII helpers of interpreter_lock.hpp, so every lock
 * transition goes through code that parks a thread caught by interpreter exit.
 */
#include "python/interpreter_hooks.hpp"

#include "python/interpreter_lock.hpp"

#include <nanobind/nanobind.h>

namespace korvanel_python {

void InterpreterHooks::runUnlocked(const std::function<void()>& work) const {
    // The lock is taken back when this object is destroyed, which also happens if work throws.
    InterpreterUnlocked unlocked;
    work();
}

void InterpreterHooks::checkInterruption() const {
    InterpreterLock locked;
    if (!locked) park_exiting_thread();  // the interpreter is gone
    // A non-zero result means a handler raised. The Python error is left set, and python_error
    // captures it for the throw.
    if (PyErr_CheckSignals() != 0) throw nanobind::python_error();
}

}  // namespace korvanel_python
