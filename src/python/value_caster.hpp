/*
 * Lets nanobind convert Korvanel::Value both ways. On input, load tries the variant's alternatives
 * in index order: four scalars, then the list alternative, then eleven more from index 5, and it
 * stops at the first that takes the object. On output, from_cpp visits the held alternative,
 * builds a Python list recursively for a list, and otherwise uses that alternative's own caster.
 * Nesting depth is bounded both ways by Python's recursion guard.
 */
#pragma once

// Conversion between Python objects and Korvanel::Value. A Python object takes
// the first alternative that accepts it without implicit conversion, else the
// first that accepts it with conversion; lists convert element by element with
// the same rule. Plug-in objects travel as shared pointers that keep their
// Python object alive.

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/shared_ptr.h>
#include <nanobind/stl/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nanobind::detail {

template <>
struct type_caster<Korvanel::Value> {
    // Declares the member value, which try_scalar and try_list fill by emplacing into its variant,
    // and gives the name Value used in signatures.
    NB_TYPE_CASTER(Korvanel::Value, const_name("Value"))

    bool from_python(handle src, uint32_t flags, cleanup_list *cleanup) noexcept {
        // With convert set, a first pass clears the flag. An alternative that takes the object
        // exactly then wins over an earlier one that would need conversion. Only if none does is
        // the same order retried with conversion. Without the flag, only the second call runs.
        if (flags & (uint32_t) cast_flags::convert) {
            if (load(src, flags & ~(uint32_t) cast_flags::convert, cleanup))
                return true;
        }
        return load(src, flags, cleanup);
    }

    static handle from_cpp(const Korvanel::Value &value, rv_policy policy,
                           cleanup_list *cleanup) noexcept {
        return std::visit(
            [&](const auto &alternative) -> handle {
                return alternative_to_python(alternative, policy, cleanup);
            },
            value.variant());
    }

private:
    template <std::size_t I>
    bool try_scalar(handle src, uint32_t flags, cleanup_list *cleanup) {
        using T = std::variant_alternative_t<I, Korvanel::ValueVariant>;
        make_caster<T> caster;
        if (!caster.from_python(src, flags_for_local_caster<T>(flags), cleanup))
            return false;
        value.variant().template emplace<I>(caster.operator cast_t<T>());
        return true;
    }

    // Leaves the recursion guard entered for one nesting level of a list.
    struct NestingLevel {
        // Py_EnterRecursiveCall returns nonzero and sets RecursionError once the interpreter's
        // recursion limit is passed. A list that contains itself therefore stops here instead of
        // recursing without end. The guard is left only if it was entered.
        bool entered = Py_EnterRecursiveCall(" while converting a nested list") == 0;
        ~NestingLevel() {
            if (entered) Py_LeaveRecursiveCall();
        }
    };

    bool try_list(handle src, uint32_t flags, cleanup_list *cleanup) {
        PyObject *o = src.ptr();
        // str and bytes are sequences, and a one-character str yields itself as its only item, so
        // both are refused as lists here.
        if (PyUnicode_Check(o) || PyBytes_Check(o) || !PySequence_Check(o))
            return false;
        NestingLevel level;
        if (!level.entered) {
            // A failed load must leave no Python error set, so the RecursionError is cleared and
            // the caller only sees false.
            PyErr_Clear();
            return false;
        }
        // For a list or tuple, PySequence_Fast returns the object itself; for any other sequence
        // it returns a new list built from it. Its message is never seen, because the error is
        // cleared.
        PyObject *seq = PySequence_Fast(o, "");
        if (!seq) {
            PyErr_Clear();
            return false;
        }
        // owner holds seq's reference until return, which keeps the borrowed items valid through
        // the loop.
        object owner = steal(seq);
        Py_ssize_t size = PySequence_Fast_GET_SIZE(seq);
        PyObject **items = PySequence_Fast_ITEMS(seq);
        std::vector<Korvanel::Value> list;
        list.reserve((size_t) size);
        for (Py_ssize_t i = 0; i < size; ++i) {
            // Each element gets a fresh caster and the full two-pass rule of from_python. One
            // failing element fails the whole list; the partial vector is dropped and value is
            // left as it was.
            type_caster<Korvanel::Value> element;
            if (!element.from_python(items[i], flags, cleanup))
                return false;
            list.push_back(std::move(element.value));
        }
        value.variant().template emplace<4>(std::move(list));
        return true;
    }

    template <std::size_t... I>
    bool try_interfaces(handle src, uint32_t flags, cleanup_list *cleanup,
                        std::index_sequence<I...>) {
        // A fold over || that stops at the first success. The 11 passed from load covers indices 5
        // through 15.
        return (try_scalar<I + 5>(src, flags, cleanup) || ...);
    }

    bool load(handle src, uint32_t flags, cleanup_list *cleanup) noexcept {
        try {
            // The scalars come before the list, so a sequence that one of them accepts never
            // becomes a list.
            return try_scalar<0>(src, flags, cleanup) || try_scalar<1>(src, flags, cleanup) ||
                   try_scalar<2>(src, flags, cleanup) || try_scalar<3>(src, flags, cleanup) ||
                   try_list(src, flags, cleanup) ||
                   try_interfaces(src, flags, cleanup, std::make_index_sequence<11>{});
        } catch (...) {
            // from_python is noexcept, so any C++ exception from a caster or an allocation counts
            // as a failed match.
            return false;
        }
    }

    static handle alternative_to_python(const std::vector<Korvanel::Value> &list,
                                        rv_policy policy, cleanup_list *cleanup) noexcept {
        // When the guard refuses, the null handle returns with RecursionError set.
        NestingLevel level;
        if (!level.entered)
            return handle();
        object result = steal(PyList_New((Py_ssize_t) list.size()));
        if (!result.is_valid())
            return handle();
        for (std::size_t i = 0; i < list.size(); ++i) {
            handle item = from_cpp(list[i], policy, cleanup);
            if (!item.is_valid())
                return handle();
            // PyList_SET_ITEM puts the new reference from from_cpp into a slot that PyList_New
            // left empty. If a later element fails, dropping result releases the items stored so
            // far.
            PyList_SET_ITEM(result.ptr(), (Py_ssize_t) i, item.ptr());
        }
        return result.release();
    }

    // For the list alternative, overload resolution picks the non-template vector overload; every
    // other alternative reaches this template.
    template <typename T>
    static handle alternative_to_python(const T &alternative, rv_policy policy,
                                        cleanup_list *cleanup) noexcept {
        return make_caster<T>::from_cpp(alternative, policy, cleanup);
    }
};

}  // namespace nanobind::detail
