#include "python/modelling/node_classes.hpp"

#include <nanobind/stl/string.h>

#include <memory>
#include <string>
#include <type_traits>

#include "expressions/nodes.hpp"
#include "python/modelling/expression_casters.hpp"
#include "python/modelling/expression_operators.hpp"

namespace nb = nanobind;

namespace {

constexpr const char *kBoolCreateDoc =
    "Create a boolean variable.\n\nArgs:\n    name: Name of the variable.\n\nReturns:\n    A boolean variable "
    "expression.\n";

// The operator and operand properties of an operation node; `kind` names the
// operation in their doc texts (for example "binary integer").
template <class Node>
void def_operation_properties(nb::class_<Node> &cls, const std::string &kind) {
    cls.def_prop_ro("operator", [](const Node &node) { return node.type; },
                    ("The " + kind + " operator represented by this expression.").c_str());
    if constexpr (std::is_same_v<Node, UnaryOperation> || std::is_same_v<Node, UnaryIntegerOperation>) {
        cls.def_prop_ro("operand", [](const Node &node) { return node.operand; },
                        ("The operand of the " + kind + " operation.").c_str());
    } else {
        cls.def_prop_ro("lhs", [](const Node &node) { return node.lhs; },
                        ("The left-hand operand of the " + kind + " operation.").c_str());
        cls.def_prop_ro("rhs", [](const Node &node) { return node.rhs; },
                        ("The right-hand operand of the " + kind + " operation.").c_str());
    }
}

void define_bool_class(nb::module_ &module) {
    nb::class_<Bool> cls(module, "Bool",
                         "Boolean expression node.\n\nRepresents a named boolean variable in the expression system.\n");
    cls.def(nb::new_([](const std::string &name) { return Bool::create(name); }), nb::arg("name"), kBoolCreateDoc)
        .def_prop_ro("name", [](const Bool &node) { return node.name; }, "The name of the boolean variable.");
    defineBooleanOperators(cls);
    defineIntegerOperators(cls);
}

void define_unary_operation_class(nb::module_ &module) {
    nb::class_<UnaryOperation> cls(
        module, "UnaryOperation",
        "Unary boolean operation node.\n\nRepresents an operation with a single operand (e.g. NOT).\n");
    def_operation_properties(cls, "unary");
    defineBooleanOperators(cls);
    defineIntegerOperators(cls);
    nb::enum_<UnaryOperation::Type>(cls, "Type", "Type of unary boolean operation.")
        .value("NOT", UnaryOperation::Type::NOT);
}

void define_binary_operation_class(nb::module_ &module) {
    using T = BinaryOperation::Type;
    nb::class_<BinaryOperation> cls(
        module, "BinaryOperation",
        "Binary boolean operation node.\n\nRepresents an operation with two operands (e.g. AND, OR, XOR).\n");
    def_operation_properties(cls, "binary");
    defineBooleanOperators(cls);
    defineIntegerOperators(cls);
    nb::enum_<T>(cls, "Type", "Type of binary boolean operation.")
        .value("AND", T::AND)
        .value("OR", T::OR)
        .value("XOR", T::XOR)
        .value("IF", T::IF)
        .value("IFF", T::IFF);
}

void define_unary_integer_operation_class(nb::module_ &module) {
    nb::class_<UnaryIntegerOperation> cls(
        module, "UnaryIntegerOperation",
        "Unary integer operation node.\n\nRepresents a unary arithmetic operation on integer expressions (e.g. "
        "negation).\n");
    def_operation_properties(cls, "unary integer");
    defineIntegerOperators(cls);
    nb::enum_<UnaryIntegerOperation::Type>(cls, "Type", "Type of unary integer operation.")
        .value("MINUS", UnaryIntegerOperation::Type::MINUS);
}

void define_binary_integer_operation_class(nb::module_ &module) {
    using T = BinaryIntegerOperation::Type;
    nb::class_<BinaryIntegerOperation> cls(
        module, "BinaryIntegerOperation",
        "Binary integer operation node.\n\nRepresents a binary arithmetic operation on integer expressions (e.g. +, "
        "-, *).\n");
    def_operation_properties(cls, "binary integer");
    defineIntegerOperators(cls);
    nb::enum_<T>(cls, "Type", "Type of binary integer operation.")
        .value("MULTIPLY", T::MULTIPLY)
        .value("ADD", T::ADD);
}

void define_pseudo_boolean_operation_class(nb::module_ &module) {
    using T = PseudoBooleanOperation::Type;
    nb::class_<PseudoBooleanOperation> cls(
        module, "PseudoBooleanOperation",
        "Pseudo-boolean constraint node.\n\nRepresents a comparison between integer expressions (e.g. <=, >=, ==).\n");
    def_operation_properties(cls, "pseudo-boolean");
    defineBooleanOperators(cls);
    defineIntegerOperators(cls);
    nb::enum_<T>(cls, "Type", "Type of pseudo-boolean comparison operation.")
        .value("LESS_THAN", T::LESS_THAN)
        .value("LESS_OR_EQUAL", T::LESS_OR_EQUAL)
        .value("EQUAL", T::EQUAL)
        .value("GREATER_OR_EQUAL", T::GREATER_OR_EQUAL)
        .value("GREATER_THAN", T::GREATER_THAN);
}

}  // namespace

void define_node_classes(nb::module_ &module) {
    define_bool_class(module);
    define_unary_operation_class(module);
    define_binary_operation_class(module);
    define_unary_integer_operation_class(module);
    define_binary_integer_operation_class(module);
    define_pseudo_boolean_operation_class(module);
}
