#pragma once

// A container that a native caller lends to a Python method (the container of
// `encode` and `decode`) for one call. Python receives the caller's own
// container, never a copy:
// - its own Python object, if it has one (a container implemented in Python,
//   a formula made in Python);
// - otherwise a new Python object whose native part, owned by it, forwards
//   the container's virtual operations to it: a `CnfFormula` for a formula
//   made natively (see LentFormula), a `ClauseContainer` for any other
//   container.
// The first stays the caller's own object after the call. The second is cut
// off from the container when the call ends and, if anything still holds it,
// retired. From then on:
// - Python code gets a TypeError (after a RuntimeWarning) from every method
//   of the object, from every bound function given it, and from `__init__`;
// - native code that was handed its native part (through `set`) gets the
//   RuntimeError "An object lent to a Python method is used after the call
//   ended" from every virtual operation; one running on another thread when
//   the call ends is waited for, with the interpreter lock released meanwhile
//   (see LentTarget);
// - a write of the formula that was running when the call ended stops with
//   that RuntimeError where it takes the interpreter lock back, before it
//   reads the formula again (see write_cnf).
// Not refused: native code that casts the native part to `CnfFormula` and
// calls its non-virtual reads, `clauses()` and `is_feasible()`, reads the
// forwarder's own formula, which is empty, during the call and after it (no
// clauses; every assignment is feasible). The object holds no address of the
// caller's, so no later native object is ever represented by it, whatever its
// address.

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>

#include <cstddef>
#include <variant>

namespace korvanel_python {

class LentFormula;

namespace detail {
class LentForwarder;
}

class LentContainer {
public:
    explicit LentContainer(Korvanel::ClauseContainer &container);
    LentContainer(LentContainer &&other) noexcept;
    LentContainer &operator=(LentContainer &&) = delete;
    ~LentContainer();

    nanobind::handle python() const { return python_; }

private:
    nanobind::object python_;
    // The native part of python_ if it was made for the call.
    std::variant<std::nullptr_t, detail::LentForwarder *, LentFormula *> forwarder_ = nullptr;
};

}  // namespace korvanel_python
