#pragma once

// Native clones of Python-implemented plug-ins. A Python `clone` returns a
// Python object whose native part belongs to Python, while the native caller
// of `clone` owns what it receives and deletes it. It therefore receives a
// proxy: a native object of the same interface that holds a strong reference
// to the Python clone and forwards every operation to the clone's native part.
// Deleting the proxy only drops that reference (taking the interpreter lock).

#include "python/trampolines/plugin_forwarders.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>

#include <memory>
#include <utility>

namespace korvanel_python {

// The part of every proxy that keeps the Python clone alive.
class PythonCloneOwner {
public:
    explicit PythonCloneOwner(nanobind::object clone) noexcept : clone_(clone.release().ptr()) {}
    PythonCloneOwner(const PythonCloneOwner &) = delete;
    PythonCloneOwner &operator=(const PythonCloneOwner &) = delete;
    virtual ~PythonCloneOwner();

    // A new reference to the Python clone; the interpreter lock must be held.
    nanobind::object python_clone() const { return nanobind::borrow(clone_); }

private:
    PyObject *clone_;
};

// The proxy handed to a native caller of `clone` on a Python-implemented
// plug-in of interface `Interface`.
template <class Interface>
using CloneForwarder = detail::ForwarderOf<Interface, detail::DirectTarget<Interface>>;

template <class Interface>
class CloneProxy final : public CloneForwarder<Interface>, public PythonCloneOwner {
public:
    CloneProxy(nanobind::object clone, Interface &target)
        : CloneForwarder<Interface>(target), PythonCloneOwner(std::move(clone)) {}
};

// The Python result of a `clone` called from Python through the interface
// class: a proxy gives back the Python clone it holds (and is deleted), any
// other native object a Python object that owns it (or the Python object that
// already represents it).
template <class Interface>
nanobind::object clone_to_python(Interface &self) {
    std::unique_ptr<Interface> clone(self.clone());
    if (!clone) return nanobind::none();
    if (auto *proxy = dynamic_cast<PythonCloneOwner *>(clone.get())) return proxy->python_clone();
    nanobind::object result = nanobind::cast(clone.get(), nanobind::rv_policy::take_ownership);
    clone.release();
    return result;
}

}  // namespace korvanel_python
