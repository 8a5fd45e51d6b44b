#pragma once

// One operation that the trampolines forward to the Python method of the same
// name, with the answers to "does this Python class define the method".
//
// An answer is kept per class (see class_answers.hpp) under the class's
// version tag, which the interpreter replaces whenever an attribute of the
// class or of one of its bases is set or deleted, so a changed class is
// searched again and its stale answer is overwritten: answers are never
// allocated per call, whatever the classes do to themselves.

#include "python/trampolines/class_answers.hpp"

#include <nanobind/nanobind.h>

#include <cstddef>

namespace korvanel_python {

class PythonOperation {
public:
    explicit PythonOperation(const char *name) noexcept : name_(name), index_(count_++) {}
    PythonOperation(const PythonOperation &) = delete;
    PythonOperation &operator=(const PythonOperation &) = delete;

    const char *name() const noexcept { return name_; }

    // The answer stored for the class in its present state; needs no
    // interpreter lock, so that an optional operation without a Python method
    // runs its default on any thread without taking the lock.
    MethodAnswer cached(PyTypeObject *type) const noexcept;

    // With the interpreter lock: searches the class and its bases for the name
    // (without binding), counts a function of the binding layer (the method
    // that the interface class itself binds) as no Python method, and stores
    // the answer when the class has a valid version tag.
    bool resolve(PyTypeObject *type);

    // The interned name; set by the first resolve().
    PyObject *python_name() const noexcept { return python_name_; }

private:
    static inline std::size_t count_ = 0;  // operations made so far

    const char *name_;
    std::size_t index_;                // of this operation's answers
    PyObject *python_name_ = nullptr;  // written and read with the lock held
};

}  // namespace korvanel_python
