#pragma once

// The answers of the method look-up, kept per Python class: for every class
// whose objects have reached a trampoline, the answer for each operation
// together with the version tag that the class had when it was searched.
//
// The interpreter gives a class a new tag whenever the class or one of its
// bases is changed, and never gives a tag twice, so an answer stored with the
// tag that a class has now is the answer for that class in its present state,
// wherever it was found. Readers therefore need no lock: an answer that a
// writer is just replacing or moving, or that belonged to a class freed
// meanwhile, comes with another tag and counts as unknown (the method is then
// searched for with the lock held).
//
// A class is forgotten when it is freed (a weak reference tells), so the store
// grows with the number of classes alive at once, not with the number of
// classes ever made or changed; a class made later at the same address starts
// without answers.

#include <Python.h>

#include <cstddef>
#include <cstdint>

namespace korvanel_python {

enum class MethodAnswer : uint8_t { unknown = 0, absent = 1, present = 2 };

namespace class_answers {

// Operations from this index on are never stored (always searched for).
inline constexpr std::size_t max_operations = 64;

// The answer stored for the class and operation under this tag; needs no lock.
MethodAnswer load(PyTypeObject *type, unsigned int tag, std::size_t operation) noexcept;

// With the interpreter lock: stores the answer for the class and operation
// under this tag, a valid version tag that the class has now. An answer that
// cannot be stored (memory exhausted) is dropped.
void store(PyTypeObject *type, unsigned int tag, std::size_t operation, MethodAnswer answer) noexcept;

}  // namespace class_answers

}  // namespace korvanel_python
