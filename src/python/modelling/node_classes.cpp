/*
 * Defines the Python classes for expression nodes. Bool can be constructed from Python by name.
 * The five operation classes refuse construction and only expose a node's operator and operands.
 * define_operation_class gives each operation class read-only properties, the operator overloads
 * from expression_operators.hpp, and a nested Type enumeration built from the listed name-value
 * pairs.
 */
#include "python/modelling/node_classes.hpp"

#include <nanobind/stl/string.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "expressions/nodes.hpp"
#include "python/modelling/expression_casters.hpp"
#include "python/modelling/expression_operators.hpp"

namespace nb = nanobind;

namespace {

constexpr const char *kBoolCreateDoc =
    "Create a boolean variable.\n\nArgs:\n    name: Name of the variable.\n\nReturns:\n    A boolean variable "
    "expression.\n";

// Calling an operation class: its objects come only from the submodule's
// functions, operators and properties. The message names the class called.
int refuseConstruction(PyObject *self, PyObject *, PyObject *) {
    // PyType_GetName returns a new reference, or null with an error set; steal takes ownership,
    // and on null -1 returns with that error still pending.
    nb::str const name = nb::steal<nb::str>(PyType_GetName(Py_TYPE(self)));
    if (!name.is_valid()) return -1;
    // Calling UnaryOperation() therefore raises TypeError "UnaryOperation: no constructor
    // defined!"; returning -1 from the init slot reports the error to Python.
    PyErr_Format(PyExc_TypeError, "%U: no constructor defined!", name.ptr());
    return -1;
}

// Only the init slot is replaced; the list ends with the {0, nullptr} sentinel that a slot table
// needs.
PyType_Slot kOperationSlots[] = {{Py_tp_init, reinterpret_cast<void *>(refuseConstruction)}, {0, nullptr}};

// An operation node class: its operator and operand properties, whose doc
// texts name the operation by `kind` (for example "binary integer"), its
// operators, and its nested Type enumeration with the given values.
template <class Node>
void define_operation_class(nb::module_ &module, const char *name, const char *doc, const std::string &kind,
                            const char *type_doc,
                            std::initializer_list<std::pair<const char *, typename Node::Type>> types) {
    nb::class_<Node> cls(module, name, doc, nb::type_slots(kOperationSlots));
    // The getter returns the Type value; the enumeration is bound at the end of this function,
    // before any property can be read.
    cls.def_prop_ro("operator", [](const Node &node) { return node.type; },
                    ("The " + kind + " operator represented by this expression.").c_str());
    // Only the two unary classes expose operand; BinaryOperation, BinaryIntegerOperation and
    // PseudoBooleanOperation expose lhs and rhs.
    if constexpr (std::is_same_v<Node, UnaryOperation> || std::is_same_v<Node, UnaryIntegerOperation>) {
        cls.def_prop_ro("operand", [](const Node &node) { return node.operand; },
                        ("The operand of the " + kind + " operation.").c_str());
    } else {
        cls.def_prop_ro("lhs", [](const Node &node) { return node.lhs; },
                        ("The left-hand operand of the " + kind + " operation.").c_str());
        cls.def_prop_ro("rhs", [](const Node &node) { return node.rhs; },
                        ("The right-hand operand of the " + kind + " operation.").c_str());
    }
    // Boolean operators go only to classes whose node pointer can construct a BooleanExpression.
    // Every class gets the integer operators, with a Boolean-kind node counting as 0 or 1 through
    // asInteger. Among them, __eq__ builds an Equal node rather than giving a truth value.
    if constexpr (modelling_operators::kIsBooleanKind<Node>) defineBooleanOperators(cls);
    defineIntegerOperators(cls);
    // The enumeration is nested in its class; an example is BinaryOperation.Type.AND.
    nb::enum_<typename Node::Type> type(cls, "Type", type_doc);
    for (const auto &[value_name, value] : types) type.value(value_name, value);
}

void define_bool_class(nb::module_ &module) {
    // No type slots are passed here, so calling Bool("x") is allowed.
    nb::class_<Bool> cls(module, "Bool",
                         "Boolean expression node.\n\nRepresents a named boolean variable in the expression system.\n");
    // nb::new_ makes the class call return the node that Bool::create gives, instead of building
    // one in place.
    cls.def(nb::new_([](const std::string &name) { return Bool::create(name); }), nb::arg("name"), kBoolCreateDoc)
        .def_prop_ro("name", [](const Bool &node) { return node.name; }, "The name of the boolean variable.");
    // Bool gets both operator sets, so Bool("a") & Bool("b") and Bool("a") + Bool("b") both build
    // nodes.
    defineBooleanOperators(cls);
    defineIntegerOperators(cls);
}

}  // namespace

void define_node_classes(nb::module_ &module) {
    define_bool_class(module);
    define_operation_class<UnaryOperation>(
        module, "UnaryOperation",
        "Unary boolean operation node.\n\nRepresents an operation with a single operand (e.g. NOT).\n", "unary",
        "Type of unary boolean operation.", {{"NOT", UnaryOperation::Type::NOT}});
    using B = BinaryOperation::Type;
    define_operation_class<BinaryOperation>(
        module, "BinaryOperation",
        "Binary boolean operation node.\n\nRepresents an operation with two operands (e.g. AND, OR, XOR).\n", "binary",
        "Type of binary boolean operation.",
        {{"AND", B::AND}, {"OR", B::OR}, {"XOR", B::XOR}, {"IF", B::IF}, {"IFF", B::IFF}});
    define_operation_class<UnaryIntegerOperation>(
        module, "UnaryIntegerOperation",
        "Unary integer operation node.\n\nRepresents a unary arithmetic operation on integer expressions (e.g. "
        "negation).\n",
        "unary integer", "Type of unary integer operation.", {{"MINUS", UnaryIntegerOperation::Type::MINUS}});
    // Only MULTIPLY and ADD are listed; subtraction arrives as an ADD node with a MINUS right
    // operand.
    define_operation_class<BinaryIntegerOperation>(
        module, "BinaryIntegerOperation",
        "Binary integer operation node.\n\nRepresents a binary arithmetic operation on integer expressions (e.g. +, "
        "-, *).\n",
        "binary integer", "Type of binary integer operation.",
        {{"MULTIPLY", BinaryIntegerOperation::Type::MULTIPLY}, {"ADD", BinaryIntegerOperation::Type::ADD}});
    using P = PseudoBooleanOperation::Type;
    define_operation_class<PseudoBooleanOperation>(
        module, "PseudoBooleanOperation",
        "Pseudo-boolean constraint node.\n\nRepresents a comparison between integer expressions (e.g. <=, >=, ==).\n",
        "pseudo-boolean", "Type of pseudo-boolean comparison operation.",
        {{"LESS_THAN", P::LESS_THAN},
         {"LESS_OR_EQUAL", P::LESS_OR_EQUAL},
         {"EQUAL", P::EQUAL},
         {"GREATER_OR_EQUAL", P::GREATER_OR_EQUAL},
         {"GREATER_THAN", P::GREATER_THAN}});
}
