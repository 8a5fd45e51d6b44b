/*
 * Registers the expression functions of the modelling submodule: Boolean, integer and comparison
 * constructors, then to_string, evaluate and parse. Each constructor is bound by def_unary or
 * def_binary, which take a native function pointer, name its parameters operand or lhs and rhs,
 * and attach a doc text built by constructor_doc. define_expression_functions runs the three
 * constructor groups first. It then binds printing, evaluation and parsing, each under an
 * ExceptionStateReady call guard.
 */
#include "python/modelling/expression_functions.hpp"

#include <nanobind/stl/map.h>
#include <nanobind/stl/string.h>

#include <map>
#include <string>

#include "expressions/evaluation.hpp"
#include "expressions/nodes.hpp"
#include "expressions/printing.hpp"
#include "parser/parse.hpp"
#include "python/modelling/exception_readiness.hpp"
#include "python/modelling/expression_casters.hpp"
#include "python/modelling/expression_operators.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace {

using B = const BooleanExpression &;
using I = const IntegerExpression &;
using Assignment = std::map<std::string, bool>;

// Argument blocks for constructor_doc: each line is indented four spaces and ends in a newline, so
// a blank line comes before the "Returns:" heading.
constexpr const char *kExpressionOperands = "    lhs: Left-hand expression.\n    rhs: Right-hand expression.\n";
constexpr const char *kIntegerOperands = "    lhs: Left-hand operand.\n    rhs: Right-hand operand.\n";
constexpr const char *kNegatedOperand = "    operand: Expression to negate.\n";

// The doc text of a constructor function: what it builds, its arguments
// (one indented line each) and its result.
std::string constructor_doc(const char *summary, const char *arguments, const char *result) {
    // For example, summary "Sum.", arguments "    lhs: L.\n" and result "R." give "Sum.\n\nArgs:\n
    // lhs: L.\n\nReturns:\n    R.\n".
    return std::string(summary) + "\n\nArgs:\n" + arguments + "\nReturns:\n    " + result + "\n";
}

// Result and Operand are deduced from the function pointer, so the binding takes that function's
// own parameter type. The doc always uses the negation wording, which fits both Not and Minus.
template <class Result, class Operand>
void def_unary(nb::module_ &m, const char *name, Result (*make)(Operand), const char *summary) {
    m.def(name, make, "operand"_a, constructor_doc(summary, kNegatedOperand, "The negated expression.").c_str());
}

// One Operand type serves both parameters, so only constructors whose two parameters share a type
// fit here.
template <class Result, class Operand>
void def_binary(nb::module_ &m, const char *name, Result (*make)(Operand, Operand), const char *summary,
                const char *operands, const char *result) {
    m.def(name, make, "lhs"_a, "rhs"_a, constructor_doc(summary, operands, result).c_str());
}

void define_boolean_constructors(nb::module_ &m) {
    def_binary(m, "And", &And, "Logical AND of two expressions.", kExpressionOperands,
               "An expression representing ``lhs AND rhs``.");
    def_binary(m, "Or", &Or, "Logical OR of two expressions.", kExpressionOperands,
               "An expression representing ``lhs OR rhs``.");
    def_unary(m, "Not", &Not, "Logical negation of an expression.");
    // If gets its own argument block because its operands are antecedent and consequent, not
    // interchangeable sides.
    def_binary(m, "If", &If, "Logical implication.", "    lhs: Antecedent.\n    rhs: Consequent.\n",
               "An expression representing ``lhs -> rhs``.");
    def_binary(m, "Iff", &Iff, "Logical equivalence.", kExpressionOperands,
               "An expression representing ``lhs <-> rhs``.");
    def_binary(m, "Xor", &Xor, "Exclusive OR of two expressions.", kExpressionOperands,
               "An expression representing ``lhs XOR rhs``.");
}

void define_integer_constructors(nb::module_ &m) {
    def_unary(m, "Minus", &Minus, "Unary minus for integer expressions.");
    def_binary(m, "Add", &Add, "Addition of two integer expressions.", kIntegerOperands, "Sum of lhs and rhs.");
    // This is the inline Subtract from expression_operators.hpp, so the result is an addition
    // whose right operand is a minus node; a - b becomes a + (-b).
    def_binary(m, "Subtract", &Subtract, "Subtraction of two integer expressions.", kIntegerOperands,
               "Difference lhs - rhs.");
    def_binary(m, "Multiply", &Multiply, "Multiplication of two integer expressions.", kIntegerOperands,
               "Product of lhs and rhs.");
}

void define_comparisons(nb::module_ &m) {
    def_binary(m, "LessThan", &LessThan, "Less-than comparison.", kIntegerOperands,
               "Boolean expression for lhs < rhs.");
    def_binary(m, "LessOrEqual", &LessOrEqual, "Less-than-or-equal comparison.", kIntegerOperands,
               "Boolean expression for lhs <= rhs.");
    def_binary(m, "Equal", &Equal, "Equality comparison.", kIntegerOperands, "Boolean expression for lhs == rhs.");
    def_binary(m, "GreaterOrEqual", &GreaterOrEqual, "Greater-than-or-equal comparison.", kIntegerOperands,
               "Boolean expression for lhs >= rhs.");
    def_binary(m, "GreaterThan", &GreaterThan, "Greater-than comparison.", kIntegerOperands,
               "Boolean expression for lhs > rhs.");
}

}  // namespace

void define_expression_functions(nb::module_ &m) {
    define_boolean_constructors(m);
    define_integer_constructors(m);
    define_comparisons(m);
    // Positional-only overloads, tried in this order.
    const auto ready = nb::call_guard<ExceptionStateReady>();
    // An argument accepted as a Boolean expression matches this overload; only otherwise is the
    // integer overload below tried.
    m.def("to_string", [](B expression) { return toString(expression); }, ready);
    m.def("to_string", [](I expression) { return toString(expression); }, ready);
    m.def(
        "evaluate", [](B expression, const Assignment &assignment) { return evaluate(expression, assignment); },
        ready);
    m.def(
        "evaluate", [](I expression, const Assignment &assignment) { return evaluateInteger(expression, assignment); },
        ready);
    // Unlike to_string and evaluate, parse names its argument, so it can also be given as
    // expr_str=.
    m.def("parse", [](const std::string &text) { return parse(text); }, "expr_str"_a, ready,
          "Parse an expression from a string.");
}
