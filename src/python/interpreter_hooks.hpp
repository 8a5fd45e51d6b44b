#pragma once

// What the file functions let the native file code do with the interpreter:
// release its lock around work that touches no Python object, and raise a
// pending signal's exception (KeyboardInterrupt for Ctrl-C) while it waits.
// The lock is taken back through InterpreterLock and InterpreterUnlocked, so a
// daemon thread waiting here while the interpreter exits is parked, not ended.

#include "core/files/caller_hooks.hpp"

namespace korvanel_python {

class InterpreterHooks : public Korvanel::file_formats::CallerHooks {
public:
    void runUnlocked(const std::function<void()>& work) const override;
    // Runs the Python handlers of pending signals, with the lock taken for
    // the check; a handler's exception is thrown as nanobind::python_error.
    // Once the interrupt watch has installed its own SIGINT handler (at the
    // first solve), Ctrl-C sets nothing here and is reported by the next solve.
    void checkInterruption() const override;
    bool checksInterruption() const override { return true; }
};

}  // namespace korvanel_python
