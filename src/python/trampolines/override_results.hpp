#pragma once

// Conversion of the value that a Python override returns into the native
// result of the operation. A refused value throws the standard bad-cast
// exception (or the Python error that the refusal left pending).

#include "python/trampolines/clone_proxies.hpp"
#include "python/value_caster.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/unique_ptr.h>
#include <nanobind/stl/variant.h>
#include <nanobind/stl/vector.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace korvanel_python {

// Integers, bools, lists, pairs, Value, ParameterSpace and PbConstraint
// lists: the binding layer's conversion, implicit conversions allowed (so an
// object with __index__ counts as an integer).
template <class R, class Enable = void>
struct OverrideResult {
    static R from_python(nanobind::handle result) { return nanobind::cast<R>(result); }
};

// The clause counts of a weighted container: a dict, or a mapping read through
// its items(); the first of two keys naming the same weight wins.
std::unordered_map<Korvanel::Weight, int32_t> weight_counts_from_python(nanobind::handle result);

template <>
struct OverrideResult<std::unordered_map<Korvanel::Weight, int32_t>> {
    static std::unordered_map<Korvanel::Weight, int32_t> from_python(nanobind::handle result) {
        return weight_counts_from_python(result);
    }
};

// A MaxSAT answer: a member, or an integer (an object with __index__ too)
// equal to a member's value.
Korvanel::MAXSAT_ANSWER maxsat_answer_from_python(nanobind::handle result);

template <>
struct OverrideResult<Korvanel::MAXSAT_ANSWER> {
    static Korvanel::MAXSAT_ANSWER from_python(nanobind::handle result) { return maxsat_answer_from_python(result); }
};

// The context an encoder returns: None, or a ContextState object whose
// native state it hands over (refused once it has been handed over).
template <>
struct OverrideResult<std::unique_ptr<Korvanel::PbToCnfEncoder::ContextState>> {
    using State = std::unique_ptr<Korvanel::PbToCnfEncoder::ContextState>;
    static State from_python(nanobind::handle result) {
        if (result.is_none()) return State();
        return nanobind::cast<State>(result, false);
    }
};

// A clone: None for no object, else an object of the interface's own Python
// class (or a subclass), no implicit conversion. The caller receives a proxy
// that owns a reference to it.
template <class Interface>
struct OverrideResult<Interface *, std::enable_if_t<std::is_base_of_v<Korvanel::Plugin, Interface>>> {
    static Interface *from_python(nanobind::handle result) {
        if (result.is_none()) return nullptr;
        Interface *native = nanobind::cast<Interface *>(result, false);
        if (!native) throw nanobind::cast_error();
        return new CloneProxy<Interface>(nanobind::borrow(result), *native);
    }
};

}  // namespace korvanel_python
