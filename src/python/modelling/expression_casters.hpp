#pragma once

// Conversions of BooleanExpression and IntegerExpression between Python and
// native form. Include this header (never nanobind/stl/variant.h) wherever
// these types cross the boundary, so that every unit uses these casters.
//
// Python to native: a node object gives its own node (shared, never copied);
// True and False are the Boolean constants, tested by identity; an int is
// an integer constant only when it fits 32 bits. None, an instance without a
// node and every other object are refused. With conversion allowed, a pass
// without conversion runs first, then one that also takes int subclasses and
// objects with __index__ as integer constants.
//
// Native to Python: a node becomes the live object of that node when there is
// one, otherwise a new object sharing the node; constants become bool or int.

#include <nanobind/nanobind.h>
#include <nanobind/stl/shared_ptr.h>

#include <memory>
#include <variant>

#include "expressions/nodes.hpp"

NAMESPACE_BEGIN(NB_NAMESPACE)
NAMESPACE_BEGIN(detail)

namespace modelling_casters {

// The node of an object of the node class T, or false.
template <typename T>
bool loadNode(handle src, cleanup_list *cleanup, std::shared_ptr<const T> &out) noexcept {
    if (src.is_none()) return false;
    make_caster<std::shared_ptr<const T>> caster;
    if (!caster.from_python(src, 0, cleanup)) return false;
    std::shared_ptr<const T> node = caster.operator cast_t<std::shared_ptr<const T>>();
    if (!node) return false;
    out = std::move(node);
    return true;
}

template <typename T>
handle nodeToPython(const std::shared_ptr<const T> &node, cleanup_list *cleanup) noexcept {
    return make_caster<std::shared_ptr<const T>>::from_cpp(node, rv_policy::reference, cleanup);
}

}  // namespace modelling_casters

template <> struct type_caster<BooleanExpression> {
    NB_TYPE_CASTER(BooleanExpression,
                   union_name(make_caster<std::shared_ptr<const Bool>>::Name,
                              make_caster<std::shared_ptr<const UnaryOperation>>::Name,
                              make_caster<std::shared_ptr<const BinaryOperation>>::Name,
                              make_caster<std::shared_ptr<const PseudoBooleanOperation>>::Name,
                              const_name("bool")))

    // Node classes have no implicit conversions, so one attempt serves both
    // with and without conversion.
    bool from_python(handle src, uint32_t, cleanup_list *cleanup) noexcept {
        using namespace modelling_casters;
        if (std::shared_ptr<const Bool> node; loadNode(src, cleanup, node)) return store(std::move(node));
        if (std::shared_ptr<const UnaryOperation> node; loadNode(src, cleanup, node)) return store(std::move(node));
        if (std::shared_ptr<const BinaryOperation> node; loadNode(src, cleanup, node)) return store(std::move(node));
        if (std::shared_ptr<const PseudoBooleanOperation> node; loadNode(src, cleanup, node))
            return store(std::move(node));
        if (src.ptr() == Py_True) return store(true);
        if (src.ptr() == Py_False) return store(false);
        return false;
    }

    static handle from_cpp(const BooleanExpression &expression, rv_policy, cleanup_list *cleanup) noexcept {
        return std::visit(
            [cleanup](const auto &alternative) -> handle {
                using A = std::decay_t<decltype(alternative)>;
                if constexpr (std::is_same_v<A, bool>) {
                    return handle(alternative ? Py_True : Py_False).inc_ref();
                } else {
                    return modelling_casters::nodeToPython(alternative, cleanup);
                }
            },
            expression);
    }

private:
    template <typename A>
    bool store(A &&alternative) noexcept {
        value = BooleanExpression(std::forward<A>(alternative));
        return true;
    }
};

template <> struct type_caster<IntegerExpression> {
    NB_TYPE_CASTER(IntegerExpression,
                   union_name(const_name("int"), make_caster<BooleanExpression>::Name,
                              make_caster<std::shared_ptr<const UnaryIntegerOperation>>::Name,
                              make_caster<std::shared_ptr<const BinaryIntegerOperation>>::Name))

    bool from_python(handle src, uint32_t flags, cleanup_list *cleanup) noexcept {
        if (src.is_none()) return false;
        if (attempt(src, 0, cleanup)) return true;
        return (flags & (uint32_t) cast_flags::convert) && attempt(src, (uint32_t) cast_flags::convert, cleanup);
    }

    static handle from_cpp(const IntegerExpression &expression, rv_policy policy,
                           cleanup_list *cleanup) noexcept {
        return std::visit(
            [policy, cleanup](const auto &alternative) -> handle {
                using A = std::decay_t<decltype(alternative)>;
                if constexpr (std::is_same_v<A, int32_t>) {
                    return PyLong_FromLong(alternative);
                } else if constexpr (std::is_same_v<A, BooleanExpression>) {
                    return make_caster<BooleanExpression>::from_cpp(alternative, policy, cleanup);
                } else {
                    return modelling_casters::nodeToPython(alternative, cleanup);
                }
            },
            expression);
    }

private:
    // The alternatives in order: a 32-bit int, a Boolean expression (so a
    // bool is never an integer), a unary and a binary integer node.
    bool attempt(handle src, uint32_t flags, cleanup_list *cleanup) noexcept {
        // A bool is an int subclass; it must reach the Boolean alternative.
        if (!PyBool_Check(src.ptr())) {
            make_caster<int32_t> integer;
            if (integer.from_python(src, flags, cleanup)) return store(integer.operator cast_t<int32_t>());
        }
        make_caster<BooleanExpression> boolean;
        if (boolean.from_python(src, flags, cleanup)) return store(std::move(boolean.value));
        using modelling_casters::loadNode;
        if (std::shared_ptr<const UnaryIntegerOperation> node; loadNode(src, cleanup, node))
            return store(std::move(node));
        if (std::shared_ptr<const BinaryIntegerOperation> node; loadNode(src, cleanup, node))
            return store(std::move(node));
        return false;
    }

    template <typename A>
    bool store(A &&alternative) noexcept {
        value = IntegerExpression(std::forward<A>(alternative));
        return true;
    }
};

NAMESPACE_END(detail)
NAMESPACE_END(NB_NAMESPACE)
