#pragma once

// One operation that the trampolines forward to the Python method of the same
// name, with its cached answers to "does this Python class define the method".
//
// An answer is kept per class state: it is stored under the class's version
// tag, which the interpreter replaces whenever an attribute of the class or of
// one of its bases is set or deleted, so a changed class is searched again and
// stale answers are simply overwritten. The store has a fixed size: answers
// are never allocated per call, whatever the classes do to themselves.

#include <nanobind/nanobind.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace korvanel_python {

enum class MethodAnswer : uint8_t { unknown = 0, absent = 1, present = 2 };

class PythonOperation {
public:
    constexpr explicit PythonOperation(const char *name) noexcept : name_(name) {}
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
    // the answer.
    bool resolve(PyTypeObject *type);

    // The interned name; set by the first resolve().
    PyObject *python_name() const noexcept { return python_name_; }

private:
    static constexpr std::size_t answer_slots = 8;  // a power of two

    const char *name_;
    PyObject *python_name_ = nullptr;  // written and read with the lock held
    // Each slot: the version tag shifted left by two bits, then the answer.
    std::atomic<uint64_t> answers_[answer_slots] = {};
};

}  // namespace korvanel_python
