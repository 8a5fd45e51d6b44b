#pragma once

// The solver as the interrupt watcher calls it. The watcher runs on a thread
// of its own, where a Python exception raised by a Python `interrupt` has no
// caller to reach: it is reported as unraisable (sys.unraisablehook) and goes
// no further. Other failures pass to the watcher unchanged.

#include "python/interpreter_lock.hpp"

#include <nanobind/nanobind.h>

namespace korvanel_python {

template <class Solver>
class WatchedInterrupt {
public:
    explicit WatchedInterrupt(Solver &solver) : solver_(solver) {}

    void interrupt() {
        try {
            solver_.interrupt();
        } catch (nanobind::python_error &error) {
            InterpreterLock lock;
            if (!lock) return;
            nanobind::object context = nanobind::find(solver_);
            if (!context.is_valid()) context = nanobind::str("interrupt");
            error.restore();
            exit_safe([&] { PyErr_WriteUnraisable(context.ptr()); });
        }
    }

private:
    Solver &solver_;
};

}  // namespace korvanel_python
