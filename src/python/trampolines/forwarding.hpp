#pragma once

// Forwarding of a native virtual operation to the Python method of the same
// name (see OverrideCall for the look-up, the lock and the re-entry rule).

#include "python/trampolines/override_arguments.hpp"
#include "python/trampolines/override_call.hpp"
#include "python/trampolines/override_results.hpp"
#include "python/trampolines/python_operation.hpp"

#include <nanobind/nanobind.h>
#include <nanobind/trampoline.h>

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace korvanel_python {

namespace detail {

// With the lock held: converts the arguments in their order, calls the
// method, converts the result. The Python objects made for the call are
// released before the look-up closes.
template <class R, class... Args>
R call_override(const OverrideCall &call, Args &&...args) {
    // A braced list converts the arguments in their order.
    std::tuple<decltype(argument_to_python(std::forward<Args>(args)))...> converted{
        argument_to_python(std::forward<Args>(args))...};
    nanobind::object result = std::apply(
        [&](auto &...python) {
            return call.invoke(std::array<nanobind::handle, sizeof...(Args)>{python_argument(python)...});
        },
        converted);
    if constexpr (!std::is_void_v<R>) return OverrideResult<R>::from_python(result);
}

inline PyObject *python_object(const nanobind::detail::trampoline &trampoline) { return trampoline.base().ptr(); }

}  // namespace detail

// An operation with a default: the Python method when the class defines one,
// otherwise `fallback()`, run without taking the interpreter lock.
template <class R, class Fallback, class... Args>
R forward_optional(const nanobind::detail::trampoline &trampoline, PythonOperation &operation, Fallback &&fallback,
                   Args &&...args) {
    OverrideCall call(detail::python_object(trampoline), operation, false);
    if (!call.found()) return fallback();
    return detail::call_override<R>(call, std::forward<Args>(args)...);
}

// An operation without a default: without a Python method the look-up throws
// the binding layer's pure-virtual error.
template <class R, class... Args>
R forward_required(const nanobind::detail::trampoline &trampoline, PythonOperation &operation, Args &&...args) {
    OverrideCall call(detail::python_object(trampoline), operation, true);
    return detail::call_override<R>(call, std::forward<Args>(args)...);
}

}  // namespace korvanel_python
