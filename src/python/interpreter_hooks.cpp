#include "python/interpreter_hooks.hpp"

#include <nanobind/nanobind.h>

namespace korvanel_python {

void InterpreterHooks::runUnlocked(const std::function<void()>& work) const {
    nanobind::gil_scoped_release unlocked;
    work();
}

void InterpreterHooks::checkInterruption() const {
    nanobind::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) throw nanobind::python_error();
}

}  // namespace korvanel_python
