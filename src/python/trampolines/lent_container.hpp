#pragma once

// A container that a native caller lends to a Python method (the container of
// `encode` and `decode`) for one call. Python receives the caller's own
// container, never a copy:
// - its own Python object, if it has one (a container implemented in Python,
//   a formula made in Python);
// - otherwise a new Python object whose native part, owned by it, forwards
//   every operation to the container: a `CnfFormula` for a formula made
//   natively (see LentFormula), a `ClauseContainer` for any other container.
// When the call ends the forwarder is cut off, so that native code handed the
// object during the call gets a RuntimeError from every later use, and the
// object, if Python still holds it, is retired: every use and `__init__` are
// refused. It holds no address of the caller's, so no later native object is
// ever represented by it, whatever its address.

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
