"""The submodule `modelling`: what it registers, in which order, with which doc strings."""
import enum
import sys
import types

import pytest

import _korvanel_ext as k

m = k.modelling

NODE_CLASSES = ["Bool", "UnaryOperation", "BinaryOperation", "UnaryIntegerOperation",
                "BinaryIntegerOperation", "PseudoBooleanOperation"]
BOOLEAN_OPERATORS = ["__and__", "__rand__", "__or__", "__ror__", "__invert__", "__xor__", "__rxor__"]
INTEGER_OPERATORS = ["__neg__", "__add__", "__radd__", "__sub__", "__rsub__", "__mul__", "__rmul__",
                     "__lt__", "__le__", "__eq__", "__ge__", "__gt__"]


def own_names(scope):
    """What was registered in a scope, in order (not the type's slot wrappers)."""
    slot_types = (types.BuiltinFunctionType, types.WrapperDescriptorType)
    return [name for name, value in vars(scope).items()
            if name not in ("__doc__", "__module__", "__name__", "__package__", "__loader__", "__spec__")
            and not isinstance(value, slot_types)]


def doc_body(function):
    """The doc text after the binding layer's signature line."""
    signature, _, body = function.__doc__.partition("\n\n")
    assert signature.startswith(function.__name__ + "(")
    return body


def test_submodule_is_registered_under_its_full_name():
    assert sys.modules[k.__name__ + ".modelling"] is m
    assert m.__name__ == k.__name__ + ".modelling"
    assert m.__doc__ is None


def test_module_registration_order():
    assert own_names(m) == NODE_CLASSES + [
        "And", "Or", "Not", "If", "Iff", "Xor", "Minus", "Add", "Subtract", "Multiply", "LessThan",
        "LessOrEqual", "Equal", "GreaterOrEqual", "GreaterThan", "to_string", "evaluate", "parse",
        "DimacsVariablePool", "remove_implications", "to_nnf_plus", "nnf_plus_to_cnf_plus",
        "nnf_plus_to_cnf_plus_tseitin", "cnf_plus_to_cnf_tseitin", "to_cnf", "add_to_container",
        "add_to_weighted_container"]


@pytest.mark.parametrize("cls, members", [
    (m.Bool, ["__new__", "__init__", "name"] + BOOLEAN_OPERATORS + INTEGER_OPERATORS),
    (m.UnaryOperation, ["operator", "operand"] + BOOLEAN_OPERATORS + INTEGER_OPERATORS + ["Type"]),
    (m.BinaryOperation, ["operator", "lhs", "rhs"] + BOOLEAN_OPERATORS + INTEGER_OPERATORS + ["Type"]),
    (m.UnaryIntegerOperation, ["operator", "operand"] + INTEGER_OPERATORS + ["Type"]),
    (m.BinaryIntegerOperation, ["operator", "lhs", "rhs"] + INTEGER_OPERATORS + ["Type"]),
    (m.PseudoBooleanOperation, ["operator", "lhs", "rhs"] + BOOLEAN_OPERATORS + INTEGER_OPERATORS + ["Type"]),
    (m.DimacsVariablePool, ["__init__", "get_variable", "decode_literal", "new_aux"]),
])
def test_class_member_order(cls, members):
    assert own_names(cls) == members


@pytest.mark.parametrize("enumeration, doc, members", [
    (m.UnaryOperation.Type, "Type of unary boolean operation.", {"NOT": 0}),
    (m.BinaryOperation.Type, "Type of binary boolean operation.",
     {"AND": 0, "OR": 1, "XOR": 2, "IF": 3, "IFF": 4}),
    (m.UnaryIntegerOperation.Type, "Type of unary integer operation.", {"MINUS": 0}),
    (m.BinaryIntegerOperation.Type, "Type of binary integer operation.", {"MULTIPLY": 0, "ADD": 1}),
    (m.PseudoBooleanOperation.Type, "Type of pseudo-boolean comparison operation.",
     {"LESS_THAN": 0, "LESS_OR_EQUAL": 1, "EQUAL": 2, "GREATER_OR_EQUAL": 3, "GREATER_THAN": 4}),
])
def test_type_enumerations(enumeration, doc, members):
    assert issubclass(enumeration, enum.Enum) and not issubclass(enumeration, (int, enum.Flag))
    assert enumeration.__doc__ == doc
    assert {member.name: member.value for member in enumeration} == members
    assert list(member.name for member in enumeration) == list(members)


def test_members_are_reached_only_through_type():
    with pytest.raises(AttributeError):
        m.BinaryOperation.AND
    assert not hasattr(m, "AND")


ARGS2 = "\n\nArgs:\n    lhs: Left-hand operand.\n    rhs: Right-hand operand.\n\nReturns:\n    "
BOOL2 = "\n\nArgs:\n    lhs: Left-hand expression.\n    rhs: Right-hand expression.\n\nReturns:\n    "


@pytest.mark.parametrize("function, body", [
    (m.And, "Logical AND of two expressions." + BOOL2 + "An expression representing ``lhs AND rhs``.\n"),
    (m.Or, "Logical OR of two expressions." + BOOL2 + "An expression representing ``lhs OR rhs``.\n"),
    (m.Not, "Logical negation of an expression.\n\nArgs:\n    operand: Expression to negate.\n\n"
            "Returns:\n    The negated expression.\n"),
    (m.If, "Logical implication.\n\nArgs:\n    lhs: Antecedent.\n    rhs: Consequent.\n\nReturns:\n"
           "    An expression representing ``lhs -> rhs``.\n"),
    (m.Iff, "Logical equivalence." + BOOL2 + "An expression representing ``lhs <-> rhs``.\n"),
    (m.Xor, "Exclusive OR of two expressions." + BOOL2 + "An expression representing ``lhs XOR rhs``.\n"),
    (m.Minus, "Unary minus for integer expressions.\n\nArgs:\n    operand: Expression to negate.\n\n"
              "Returns:\n    The negated expression.\n"),
    (m.Add, "Addition of two integer expressions." + ARGS2 + "Sum of lhs and rhs.\n"),
    (m.Subtract, "Subtraction of two integer expressions." + ARGS2 + "Difference lhs - rhs.\n"),
    (m.Multiply, "Multiplication of two integer expressions." + ARGS2 + "Product of lhs and rhs.\n"),
    (m.LessThan, "Less-than comparison." + ARGS2 + "Boolean expression for lhs < rhs.\n"),
    (m.LessOrEqual, "Less-than-or-equal comparison." + ARGS2 + "Boolean expression for lhs <= rhs.\n"),
    (m.Equal, "Equality comparison." + ARGS2 + "Boolean expression for lhs == rhs.\n"),
    (m.GreaterOrEqual, "Greater-than-or-equal comparison." + ARGS2 + "Boolean expression for lhs >= rhs.\n"),
    (m.GreaterThan, "Greater-than comparison." + ARGS2 + "Boolean expression for lhs > rhs.\n"),
    (m.parse, "Parse an expression from a string."),
    (m.add_to_container,
     "Transforms a boolean expression into CNF and appends the resulting clauses\nto the given clause "
     "container.\n\nArgs:\n  expression: Boolean expression to add to the container.\n  cnf_transformer: "
     "Transformation applied to the expression.\n  container: Clause container where the clauses are "
     "added.\n  var_pool: Variable pool used to allocate and resolve DIMACS variables.\n"),
    (m.add_to_weighted_container,
     "Encodes an optimization objective and hard constraints into a weighted\nclause container.\n\n"
     "The objective expression must be linear. The hard constraints are first\ntransformed using the "
     "provided CNF transformation function before being\nencoded and added as hard clauses. Terms in the "
     "objective that are not\nclauses are reified.\n\nThe objective is maximised: each term c * e becomes "
     "a soft constraint e\nof weight c (~e of weight -c when c is negative), so an optimal solution\nof the "
     "container maximises the objective, whose value is the returned\nvalue plus the weight of the satisfied "
     "soft clauses. To minimise, pass\nthe negated objective.\n\nThe returned value corresponds to the constant "
     "component of the objective\nexpression.\n\nArgs:\n  obj: Linear integer objective expression to "
     "encode.\n  subject_to: Boolean constraints that must hold.\n  cnf_transformer: Transformation applied "
     "to constraint expressions prior to CNF\n    conversion.\n  container: Weighted clause container where "
     "the clauses are added.\n  var_pool: Variable pool used to allocate and resolve DIMACS variables.\n\n"
     "Returns:\n  The constant component of the objective expression.\n"),
    (m.Bool.__init__, "Create a boolean variable.\n\nArgs:\n    name: Name of the variable.\n\nReturns:\n"
                      "    A boolean variable expression.\n"),
    (m.DimacsVariablePool.get_variable,
     "Get or create a DIMACS variable for a given name.\n\nIf the name has not been seen previously by the "
     "pool,\na new DIMACS variable is introduced.\n\nArgs:\n    name: Variable name.\n\nReturns:\n    The "
     "DIMACS variable associated to this name in this pool.\n"),
    (m.DimacsVariablePool.decode_literal,
     "Decode a DIMACS literal into its variable name (if known).\n\nArgs:\n    literal: DIMACS literal.\n\n"
     "Returns:\n    Variable name corresponding to the literal.\n"),
    (m.DimacsVariablePool.new_aux,
     "Create a new auxiliary DIMACS variable.\n\nReturns:\n    A fresh DIMACS variable not previously used.\n"),
])
def test_function_doc_strings(function, body):
    assert doc_body(function) == body


@pytest.mark.parametrize("function", [m.remove_implications, m.to_nnf_plus, m.nnf_plus_to_cnf_plus,
                                      m.nnf_plus_to_cnf_plus_tseitin, m.cnf_plus_to_cnf_tseitin])
def test_transformations_have_no_doc_text(function):
    assert "\n\n" not in function.__doc__


def test_overload_doc_strings():
    pool_doc = m.DimacsVariablePool.__init__.__doc__
    assert ("Pool of DIMACS variables.\n\nMaintains a mapping between named variables and DIMACS integer "
            "literals.\n") in pool_doc
    assert "Construct a variable pool from a list of (name, DIMACS id) pairs.\n\nArgs:\n    mapping: " in pool_doc
    assert "Construct a variable pool from a mapping of variable names to DIMACS ids.\n" in pool_doc
    assert pool_doc.index("a list of") < pool_doc.index("from a mapping")
    new_doc = m.Bool.__new__.__doc__
    assert new_doc.index("__new__(arg: object, /)") < new_doc.index("__new__(cls: object, name: str)")
    assert "Create a boolean variable.\n" in new_doc


@pytest.mark.parametrize("cls, doc", [
    (m.Bool, "Boolean expression node.\n\nRepresents a named boolean variable in the expression system.\n"),
    (m.UnaryOperation, "Unary boolean operation node.\n\nRepresents an operation with a single operand "
                       "(e.g. NOT).\n"),
    (m.BinaryOperation, "Binary boolean operation node.\n\nRepresents an operation with two operands "
                        "(e.g. AND, OR, XOR).\n"),
    (m.UnaryIntegerOperation, "Unary integer operation node.\n\nRepresents a unary arithmetic operation on "
                              "integer expressions (e.g. negation).\n"),
    (m.BinaryIntegerOperation, "Binary integer operation node.\n\nRepresents a binary arithmetic operation on "
                               "integer expressions (e.g. +, -, *).\n"),
    (m.PseudoBooleanOperation, "Pseudo-boolean constraint node.\n\nRepresents a comparison between integer "
                               "expressions (e.g. <=, >=, ==).\n"),
    (m.DimacsVariablePool, "Pool of DIMACS variables.\n\nMaintains a mapping between named variables and "
                           "DIMACS integer literals.\n"),
])
def test_class_doc_strings(cls, doc):
    assert cls.__doc__ == doc


@pytest.mark.parametrize("prop, doc", [
    (m.Bool.name, "The name of the boolean variable."),
    (m.UnaryOperation.operator, "The unary operator represented by this expression."),
    (m.UnaryOperation.operand, "The operand of the unary operation."),
    (m.BinaryOperation.operator, "The binary operator represented by this expression."),
    (m.BinaryOperation.lhs, "The left-hand operand of the binary operation."),
    (m.BinaryOperation.rhs, "The right-hand operand of the binary operation."),
    (m.UnaryIntegerOperation.operator, "The unary integer operator represented by this expression."),
    (m.UnaryIntegerOperation.operand, "The operand of the unary integer operation."),
    (m.BinaryIntegerOperation.operator, "The binary integer operator represented by this expression."),
    (m.BinaryIntegerOperation.lhs, "The left-hand operand of the binary integer operation."),
    (m.BinaryIntegerOperation.rhs, "The right-hand operand of the binary integer operation."),
    (m.PseudoBooleanOperation.operator, "The pseudo-boolean operator represented by this expression."),
    (m.PseudoBooleanOperation.lhs, "The left-hand operand of the pseudo-boolean operation."),
    (m.PseudoBooleanOperation.rhs, "The right-hand operand of the pseudo-boolean operation."),
])
def test_property_doc_strings(prop, doc):
    assert prop.__doc__ == doc


@pytest.mark.parametrize("call", [
    lambda x: m.to_string(expression=x),
    lambda x: m.evaluate(x, assignment={"x": True}),
    lambda x: m.DimacsVariablePool(arg=[("x", 1)]),
    lambda x: m.add_to_container(x, m.to_cnf, k.CnfFormula()),
    lambda x: m.And(x),
    lambda x: m.And(x, x, x),
    lambda x: m.Bool(),
    lambda x: m.BinaryOperation(),
    lambda x: m.PseudoBooleanOperation(x, x),
])
def test_calls_that_match_no_entry(call):
    with pytest.raises(TypeError):
        call(m.Bool("x"))


@pytest.mark.parametrize("name", NODE_CLASSES[1:])
def test_operation_classes_have_no_constructor(name):
    class Derived(getattr(m, name)):
        pass

    for cls, args in ((getattr(m, name), ()), (getattr(m, name), (m.Bool("a"), m.Bool("b"))), (Derived, ())):
        with pytest.raises(TypeError) as error:
            cls(*args)
        assert str(error.value) == f"{cls.__name__}: no constructor defined!"


def test_named_arguments():
    x, y = m.Bool(name="x"), m.Bool("y")
    assert m.to_string(m.And(lhs=x, rhs=y)) == "(x) & (y)"
    assert m.to_string(m.parse(expr_str="x | y")) == "(x) | (y)"
    assert m.to_cnf(expression=x) is x
    assert m.to_string(m.cnf_plus_to_cnf_tseitin(expression=x, var_pool=m.DimacsVariablePool().new_aux)) == "x"


def keywords(names, x):
    """Arguments by name for a test call: Boolean operands, integer operands, callables, containers."""
    values = {"lhs": x, "rhs": x, "operand": x, "expression": x, "expr_str": "x", "obj": x, "subject_to": x,
              "new_aux_fn": m.DimacsVariablePool().new_aux, "var_pool": m.DimacsVariablePool(),
              "cnf_transformer": m.to_cnf, "name": "x", "literal": 1}
    return {name: values[name] for name in names}


@pytest.mark.parametrize("function, names", [
    *[(getattr(m, f), ["lhs", "rhs"]) for f in ["And", "Or", "If", "Iff", "Xor", "Add", "Subtract", "Multiply",
                                                "LessThan", "LessOrEqual", "Equal", "GreaterOrEqual",
                                                "GreaterThan"]],
    (m.Not, ["operand"]), (m.Minus, ["operand"]), (m.parse, ["expr_str"]),
    (m.remove_implications, ["expression"]), (m.to_nnf_plus, ["expression"]),
    (m.nnf_plus_to_cnf_plus, ["expression"]), (m.to_cnf, ["expression"]),
    (m.to_cnf, ["expression", "new_aux_fn"]), (m.nnf_plus_to_cnf_plus_tseitin, ["expression", "new_aux_fn"]),
    (lambda **kw: m.cnf_plus_to_cnf_tseitin(**kw, var_pool=m.DimacsVariablePool().new_aux), ["expression"]),
    (lambda **kw: m.add_to_container(**kw, container=k.CnfFormula()), ["expression", "cnf_transformer", "var_pool"]),
    (lambda **kw: m.add_to_weighted_container(**kw, container=k.WcnfFormula()),
     ["obj", "subject_to", "cnf_transformer", "var_pool"]),
    (m.DimacsVariablePool().get_variable, ["name"]), (m.DimacsVariablePool().decode_literal, ["literal"]),
])
def test_every_named_entry_takes_its_arguments_by_name(function, names):
    function(**keywords(names, m.Bool("x")))


def test_objects_take_no_new_attributes():
    x = m.Bool("x")
    with pytest.raises(AttributeError):
        x.name = "y"
    with pytest.raises(AttributeError):
        x.colour = "red"
    with pytest.raises(AttributeError):
        m.DimacsVariablePool().next_id
    assert x.name == "x"
