#pragma once

// Forwarding of a native virtual operation to the Python method of the same
// name. The binding layer's look-up takes the interpreter lock when the Python
// class defines the method (from any thread), caches the answer per class and
// name, and treats a call that re-enters the same operation on the same object
// as having no Python method.

#include "python/trampolines/override_results.hpp"

#include <nanobind/nanobind.h>
#include <nanobind/trampoline.h>

#include <tuple>
#include <type_traits>
#include <utility>

namespace korvanel_python {

// A native object lent to the Python method for the call: Python receives the
// object itself (its own Python object if it has one), never a copy.
template <class T>
struct Borrowed {
    T &object;
};

template <class T>
Borrowed<T> borrowed(T &object) {
    return Borrowed<T>{object};
}

// The Python side of a lent object. A Python object made for the call refers
// to the native object without owning it; if Python still holds it after the
// call, it is suspended (every use raises TypeError) until the same native
// object is lent again, so that it never reaches an object that may be gone.
class LentObject {
public:
    template <class T>
    explicit LentObject(T &object) {
        nanobind::object existing = nanobind::find(object);
        made_here_ = !existing.is_valid() || is_suspended(existing);
        python_ = nanobind::cast(&object, nanobind::rv_policy::reference);
        if (made_here_) nanobind::inst_set_state(python_, true, false);
    }
    LentObject(LentObject &&) = default;
    LentObject &operator=(LentObject &&) = delete;
    ~LentObject() {
        if (made_here_ && python_.is_valid() && Py_REFCNT(python_.ptr()) > 1)
            nanobind::inst_set_state(python_, false, false);
    }

    nanobind::handle python() const { return python_; }

private:
    static bool is_suspended(nanobind::handle python) {
        auto [ready, owned] = nanobind::inst_state(python);
        return !ready && !owned;
    }

    nanobind::object python_;
    bool made_here_ = false;
};

template <class T>
LentObject argument_to_python(Borrowed<T> argument) {
    return LentObject(argument.object);
}

// Every other argument becomes a new Python object (values are copied).
template <class T>
nanobind::object argument_to_python(T &&argument) {
    return nanobind::cast(std::forward<T>(argument), nanobind::rv_policy::copy);
}

inline nanobind::handle python_argument(const nanobind::object &argument) { return argument; }
inline nanobind::handle python_argument(const LentObject &argument) { return argument.python(); }

namespace detail {

// Whether the Python class of the trampoline's object has an attribute
// `name`; false once the interpreter is gone.
inline bool class_has_attribute(const nanobind::detail::trampoline &trampoline, const char *name) {
    nanobind::detail::cleanup_guard lock;
    if (!lock) return false;
    int found = PyObject_HasAttrString((PyObject *) Py_TYPE(trampoline.base().ptr()), name);
    return found == 1;
}

template <class R, class... Args>
R call_override(const nanobind::detail::trampoline &trampoline, const nanobind::detail::ticket &ticket,
                Args &&...args) {
    // A braced list converts the arguments in their order.
    std::tuple<decltype(argument_to_python(std::forward<Args>(args)))...> converted{
        argument_to_python(std::forward<Args>(args))...};
    nanobind::object method = trampoline.base().attr(ticket.key);
    nanobind::object result =
        std::apply([&](auto &...python) { return method(python_argument(python)...); }, converted);
    if constexpr (!std::is_void_v<R>) return OverrideResult<R>::from_python(result);
}

}  // namespace detail

// An operation with a default: the Python method when the class defines one,
// otherwise `fallback()`, run without taking the interpreter lock.
template <class R, class Fallback, class... Args>
R forward_optional(const nanobind::detail::trampoline &trampoline, const char *name, Fallback &&fallback,
                   Args &&...args) {
    nanobind::detail::ticket ticket(trampoline, name, nanobind::detail::str_hash(name), false);
    if (!ticket.key.is_valid()) return fallback();
    return detail::call_override<R>(trampoline, ticket, std::forward<Args>(args)...);
}

// An operation with a default that the interface's Python class does not
// offer as a method (`core`, `interrupt` and `simplify` of the MaxSAT
// solvers): a class without any attribute of that name runs the default too.
template <class R, class Fallback, class... Args>
R forward_unoffered(const nanobind::detail::trampoline &trampoline, const char *name, Fallback &&fallback,
                    Args &&...args) {
    if (!detail::class_has_attribute(trampoline, name)) return fallback();
    return forward_optional<R>(trampoline, name, std::forward<Fallback>(fallback), std::forward<Args>(args)...);
}

// An operation without a default: without a Python method the look-up throws
// the binding layer's pure-virtual error.
template <class R, class... Args>
R forward_required(const nanobind::detail::trampoline &trampoline, const char *name, Args &&...args) {
    nanobind::detail::ticket ticket(trampoline, name, nanobind::detail::str_hash(name), true);
    return detail::call_override<R>(trampoline, ticket, std::forward<Args>(args)...);
}

}  // namespace korvanel_python
