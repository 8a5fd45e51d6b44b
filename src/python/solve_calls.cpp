#include "python/solve_calls.hpp"

#include <stdexcept>

namespace korvanel_python {

void raise_for_signal(Korvanel::Core::signals::SignalOutcome outcome) {
    using Korvanel::Core::signals::SignalOutcome;
    switch (outcome) {
        case SignalOutcome::NO_SIGNAL:
            return;
        case SignalOutcome::INTERRUPTED:
            PyErr_SetString(PyExc_KeyboardInterrupt, "Interrupted");
            throw nanobind::python_error();
        case SignalOutcome::TERMINATED:
            PyErr_SetString(PyExc_SystemExit, "Terminated");
            throw nanobind::python_error();
        case SignalOutcome::UNKNOWN_SIGNAL:
            break;
    }
    throw std::runtime_error("Unknown signal received");
}

}  // namespace korvanel_python
