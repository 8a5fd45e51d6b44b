#include "python/modelling/expression_functions.hpp"

#include <nanobind/stl/map.h>
#include <nanobind/stl/string.h>

#include <map>
#include <string>

#include "expressions/evaluation.hpp"
#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"
#include "parser/parse.hpp"
#include "python/modelling/expression_casters.hpp"
#include "python/modelling/expression_operators.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace {

using B = const BooleanExpression &;
using I = const IntegerExpression &;
using Assignment = std::map<std::string, bool>;

void define_boolean_constructors(nb::module_ &m) {
    m.def("And", [](B lhs, B rhs) { return And(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Logical AND of two expressions.\n\nArgs:\n    lhs: Left-hand expression.\n    rhs: Right-hand "
          "expression.\n\nReturns:\n    An expression representing ``lhs AND rhs``.\n");
    m.def("Or", [](B lhs, B rhs) { return Or(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Logical OR of two expressions.\n\nArgs:\n    lhs: Left-hand expression.\n    rhs: Right-hand "
          "expression.\n\nReturns:\n    An expression representing ``lhs OR rhs``.\n");
    m.def("Not", [](B operand) { return Not(operand); }, "operand"_a,
          "Logical negation of an expression.\n\nArgs:\n    operand: Expression to negate.\n\nReturns:\n    The "
          "negated expression.\n");
    m.def("If", [](B lhs, B rhs) { return If(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Logical implication.\n\nArgs:\n    lhs: Antecedent.\n    rhs: Consequent.\n\nReturns:\n    An "
          "expression representing ``lhs -> rhs``.\n");
    m.def("Iff", [](B lhs, B rhs) { return Iff(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Logical equivalence.\n\nArgs:\n    lhs: Left-hand expression.\n    rhs: Right-hand "
          "expression.\n\nReturns:\n    An expression representing ``lhs <-> rhs``.\n");
    m.def("Xor", [](B lhs, B rhs) { return Xor(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Exclusive OR of two expressions.\n\nArgs:\n    lhs: Left-hand expression.\n    rhs: Right-hand "
          "expression.\n\nReturns:\n    An expression representing ``lhs XOR rhs``.\n");
}

void define_integer_constructors(nb::module_ &m) {
    m.def("Minus", [](I operand) { return Minus(operand); }, "operand"_a,
          "Unary minus for integer expressions.\n\nArgs:\n    operand: Expression to negate.\n\nReturns:\n    The "
          "negated expression.\n");
    m.def("Add", [](I lhs, I rhs) { return Add(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Addition of two integer expressions.\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand "
          "operand.\n\nReturns:\n    Sum of lhs and rhs.\n");
    m.def("Subtract", [](I lhs, I rhs) { return Subtract(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Subtraction of two integer expressions.\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand "
          "operand.\n\nReturns:\n    Difference lhs - rhs.\n");
    m.def("Multiply", [](I lhs, I rhs) { return Multiply(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Multiplication of two integer expressions.\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand "
          "operand.\n\nReturns:\n    Product of lhs and rhs.\n");
}

void define_comparisons(nb::module_ &m) {
    m.def("LessThan", [](I lhs, I rhs) { return LessThan(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Less-than comparison.\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand "
          "operand.\n\nReturns:\n    Boolean expression for lhs < rhs.\n");
    m.def("LessOrEqual", [](I lhs, I rhs) { return LessOrEqual(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Less-than-or-equal comparison.\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand "
          "operand.\n\nReturns:\n    Boolean expression for lhs <= rhs.\n");
    m.def("Equal", [](I lhs, I rhs) { return Equal(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Equality comparison.\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand "
          "operand.\n\nReturns:\n    Boolean expression for lhs == rhs.\n");
    m.def("GreaterOrEqual", [](I lhs, I rhs) { return GreaterOrEqual(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Greater-than-or-equal comparison.\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand "
          "operand.\n\nReturns:\n    Boolean expression for lhs >= rhs.\n");
    m.def("GreaterThan", [](I lhs, I rhs) { return GreaterThan(lhs, rhs); }, "lhs"_a, "rhs"_a,
          "Greater-than comparison.\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand "
          "operand.\n\nReturns:\n    Boolean expression for lhs > rhs.\n");
}

}  // namespace

void define_expression_functions(nb::module_ &m) {
    define_boolean_constructors(m);
    define_integer_constructors(m);
    define_comparisons(m);
    // Positional-only overloads, tried in this order.
    m.def("to_string", [](B expression) { return toString(expression); });
    m.def("to_string", [](I expression) { return toString(expression); });
    m.def("evaluate", [](B expression, const Assignment &assignment) { return evaluate(expression, assignment); });
    m.def("evaluate",
          [](I expression, const Assignment &assignment) { return evaluateInteger(expression, assignment); });
    m.def("parse", [](const std::string &text) { return parse(text); }, "expr_str"_a,
          "Parse an expression from a string.");
}
