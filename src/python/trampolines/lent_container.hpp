#pragma once

// A container that a native caller lends to a Python method (the container of
// `encode` and `decode`) for one call. Python receives the caller's own
// container, never a copy:
// - its own Python object, if it has one (a container implemented in Python,
//   a formula made in Python);
// - otherwise a new Python object of the class registered for the container's
//   exact class (a formula made natively), referring to it;
// - otherwise a new `ClauseContainer` whose native part forwards to it.
// A Python object made for the call and still held by Python when the call
// ends is suspended: every use raises TypeError, and no later lend revives it,
// not even one of another native object at the same address.

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>

namespace korvanel_python {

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
    detail::LentForwarder *forwarder_ = nullptr;  // owned by python_, if made for the call
    bool made_here_ = false;
};

}  // namespace korvanel_python
