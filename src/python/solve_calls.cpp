/*
 * Turns the signal outcome of a finished solve into a Python exception, keeping the solve's own
 * failure as its context.
 */
#include "python/solve_calls.hpp"

namespace nb = nanobind;

namespace korvanel_python {

namespace {

// The Python exception that the binding layer makes of `failure` when it
// leaves a bound function.
nb::object python_exception(const std::exception_ptr &failure) {
    try {
        // Calling a throwing `cpp_function` reuses the binding layer's translation, so the failure
        // becomes the same Python exception it would be when leaving a bound function.
        nb::cpp_function([failure] { std::rethrow_exception(failure); })();
    } catch (nb::python_error &error) {
        error.restore();
    }
    return nb::steal(PyErr_GetRaisedException());
}

}  // namespace

void raise_for_signal(Korvanel::Core::signals::SignalOutcome outcome, const std::exception_ptr &failure) {
    using Korvanel::Core::signals::SignalOutcome;
    PyObject *type = PyExc_RuntimeError;
    const char *message = "Unknown signal received";
    switch (outcome) {
        case SignalOutcome::NO_SIGNAL:
            // With no signal and no failure, this returns normally.
            if (failure) std::rethrow_exception(failure);
            return;
        case SignalOutcome::INTERRUPTED:
            type = PyExc_KeyboardInterrupt;
            message = "Interrupted";
            break;
        case SignalOutcome::TERMINATED:
            type = PyExc_SystemExit;
            message = "Terminated";
            break;
        case SignalOutcome::UNKNOWN_SIGNAL:
            break;
    }
    // Computed before `PyErr_SetString`, since `python_exception` uses and clears the error
    // indicator.
    nb::object context = failure ? python_exception(failure) : nb::object();
    PyErr_SetString(type, message);
    if (context.is_valid()) {
        PyObject *raised = PyErr_GetRaisedException();
        // `PyException_SetContext` steals a reference, hence the `release()`.
        PyException_SetContext(raised, context.release().ptr());
        PyErr_SetRaisedException(raised);
    }
    throw nb::python_error();
}

}  // namespace korvanel_python
