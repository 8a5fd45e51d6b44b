#pragma once

// The look-up that opens one forwarded call of a native operation on a
// Python-implemented plug-in. When the object's Python class defines the
// method, it holds the interpreter lock (taken if the calling thread, whatever
// thread it is, did not hold it) until the call ends. A call that re-enters the
// same operation on the same object from inside its Python method, as
// `super().add_clause(...)` does, is treated as having no Python method. An
// operation without a Python method finds the lock as its caller left it: the
// default then runs without the lock on a thread that did not hold it, and a
// required operation fails with the binding layer's pure-virtual error.

#include "python/interpreter_lock.hpp"
#include "python/trampolines/python_operation.hpp"

#include <nanobind/nanobind.h>

#include <array>
#include <cstddef>
#include <optional>

namespace korvanel_python {

class OverrideCall {
public:
    OverrideCall(PyObject *self, PythonOperation &operation, bool required);
    OverrideCall(const OverrideCall &) = delete;
    OverrideCall &operator=(const OverrideCall &) = delete;
    ~OverrideCall();

    // Whether the Python method is to be called (with the lock held).
    bool found() const noexcept { return found_; }

    // Calls `self.<name>(arguments...)` positionally; a raised Python error
    // is thrown as the binding layer's Python-error exception.
    template <std::size_t N>
    nanobind::object invoke(const std::array<nanobind::handle, N> &arguments) const {
        PyObject *vector[N + 1] = {self_};
        for (std::size_t i = 0; i < N; ++i) vector[i + 1] = arguments[i].ptr();
        return invoke(vector, N + 1);
    }

private:
    nanobind::object invoke(PyObject **self_and_arguments, std::size_t count) const;
    [[noreturn]] void fail_required(bool reentered);

    PyObject *self_;
    const PythonOperation &operation_;
    const OverrideCall *enclosing_ = nullptr;  // the call that was innermost before this one
    std::optional<InterpreterLock> lock_;
    bool found_ = false;
};

}  // namespace korvanel_python
