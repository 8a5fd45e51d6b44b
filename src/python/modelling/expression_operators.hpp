#pragma once

// The Python operators of the expression classes. Each builds its node with
// the native constructor functions, nothing folded; an operand that does not
// convert makes the operator return NotImplemented.

#include <nanobind/nanobind.h>

#include <memory>
#include <type_traits>

#include "expressions/nodes.hpp"
#include "python/modelling/expression_casters.hpp"

// lhs - rhs, built as lhs + (-rhs): the integer nodes have no subtraction.
inline IntegerExpression Subtract(const IntegerExpression &lhs, const IntegerExpression &rhs) {
    return Add(lhs, Minus(rhs));
}

namespace modelling_operators {

template <typename Node>
constexpr bool kIsBooleanKind = std::is_constructible_v<BooleanExpression, std::shared_ptr<const Node>>;

// A node as an integer term; a Boolean node counts as 0 or 1.
template <typename Node>
IntegerExpression asInteger(const std::shared_ptr<const Node> &node) {
    if constexpr (kIsBooleanKind<Node>)
        return IntegerExpression(BooleanExpression(node));
    else
        return IntegerExpression(node);
}

}  // namespace modelling_operators

// &, |, ~ and ^ with their reflected forms, for the Boolean-kind classes.
template <typename Node>
void defineBooleanOperators(nanobind::class_<Node> &cls) {
    namespace nb = nanobind;
    using Self = std::shared_ptr<const Node>;
    using B = const BooleanExpression &;
    cls.def("__and__", [](const Self &self, B other) { return And(self, other); }, nb::is_operator())
        .def("__rand__", [](const Self &self, B other) { return And(other, self); }, nb::is_operator())
        .def("__or__", [](const Self &self, B other) { return Or(self, other); }, nb::is_operator())
        .def("__ror__", [](const Self &self, B other) { return Or(other, self); }, nb::is_operator())
        .def("__invert__", [](const Self &self) { return Not(self); }, nb::is_operator())
        .def("__xor__", [](const Self &self, B other) { return Xor(self, other); }, nb::is_operator())
        .def("__rxor__", [](const Self &self, B other) { return Xor(other, self); }, nb::is_operator());
}

// Unary minus, +, -, * with their reflected forms, and the comparisons.
template <typename Node>
void defineIntegerOperators(nanobind::class_<Node> &cls) {
    namespace nb = nanobind;
    using modelling_operators::asInteger;
    using Self = std::shared_ptr<const Node>;
    using I = const IntegerExpression &;
    cls.def("__neg__", [](const Self &self) { return Minus(asInteger(self)); }, nb::is_operator())
        .def("__add__", [](const Self &self, I other) { return Add(asInteger(self), other); }, nb::is_operator())
        .def("__radd__", [](const Self &self, I other) { return Add(other, asInteger(self)); }, nb::is_operator())
        .def("__sub__", [](const Self &self, I other) { return Subtract(asInteger(self), other); },
             nb::is_operator())
        .def("__rsub__", [](const Self &self, I other) { return Subtract(other, asInteger(self)); },
             nb::is_operator())
        .def("__mul__", [](const Self &self, I other) { return Multiply(asInteger(self), other); },
             nb::is_operator())
        .def("__rmul__", [](const Self &self, I other) { return Multiply(other, asInteger(self)); },
             nb::is_operator())
        .def("__lt__", [](const Self &self, I other) { return LessThan(asInteger(self), other); },
             nb::is_operator())
        .def("__le__", [](const Self &self, I other) { return LessOrEqual(asInteger(self), other); },
             nb::is_operator())
        .def("__eq__", [](const Self &self, I other) { return Equal(asInteger(self), other); }, nb::is_operator())
        .def("__ge__", [](const Self &self, I other) { return GreaterOrEqual(asInteger(self), other); },
             nb::is_operator())
        .def("__gt__", [](const Self &self, I other) { return GreaterThan(asInteger(self), other); },
             nb::is_operator());
}
