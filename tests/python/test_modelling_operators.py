"""Python operators on expression objects build nodes; what does not convert is declined."""
import pytest

import _korvanel_ext as k
from python_plugin_support import Index

m = k.modelling
x, y, z = m.Bool("x"), m.Bool("y"), m.Bool("z")
B, U, P = m.BinaryOperation.Type, m.UnaryOperation.Type, m.PseudoBooleanOperation.Type
BI, UI = m.BinaryIntegerOperation.Type, m.UnaryIntegerOperation.Type


@pytest.mark.parametrize("build, text, operator", [
    (lambda: x & y, "(x) & (y)", B.AND),
    (lambda: True & x, "(1) & (x)", B.AND),
    (lambda: x & False, "(x) & (0)", B.AND),
    (lambda: x | y, "(x) | (y)", B.OR),
    (lambda: False | x, "(0) | (x)", B.OR),
    (lambda: x ^ y, "(x) ^ (y)", B.XOR),
    (lambda: True ^ x, "(1) ^ (x)", B.XOR),
    (lambda: ~x, "~(x)", U.NOT),
    (lambda: ~~x, "~(~(x))", U.NOT),
    (lambda: x & x, "(x) & (x)", B.AND),
    (lambda: (x <= 1) & ~(y > 0), "((x) <= (1)) & (~((y) > (0)))", B.AND),
    (lambda: -x, "-(x)", UI.MINUS),
    (lambda: x + 1, "(x) + (1)", BI.ADD),
    (lambda: 1 + x, "(1) + (x)", BI.ADD),
    (lambda: x - 1, "(x) + (-(1))", BI.ADD),
    (lambda: 1 - x, "(1) + (-(x))", BI.ADD),
    (lambda: 2 * x + 3 <= y, "(((2) * (x)) + (3)) <= (y)", P.LESS_OR_EQUAL),
    (lambda: x * 2, "(x) * (2)", BI.MULTIPLY),
    (lambda: -(x + y), "-((x) + (y))", UI.MINUS),
    (lambda: (x + y) - (y * 3), "((x) + (y)) + (-((y) * (3)))", BI.ADD),
    (lambda: sum([x, y, z]), "(((0) + (x)) + (y)) + (z)", BI.ADD),
    (lambda: x + True, "(x) + (1)", BI.ADD),
    (lambda: (x & y) + ~z, "((x) & (y)) + (~(z))", BI.ADD),
    (lambda: x < y, "(x) < (y)", P.LESS_THAN),
    (lambda: x <= 3, "(x) <= (3)", P.LESS_OR_EQUAL),
    (lambda: x == y, "(x) == (y)", P.EQUAL),
    (lambda: x >= -2, "(x) >= (-2)", P.GREATER_OR_EQUAL),
    (lambda: x > 0, "(x) > (0)", P.GREATER_THAN),
    (lambda: 1 < x, "(x) > (1)", P.GREATER_THAN),
    (lambda: 1 == x, "(x) == (1)", P.EQUAL),
    (lambda: 1 <= x <= 3, "(x) <= (3)", P.LESS_OR_EQUAL),
    (lambda: -x < (x + y) * 2, "(-(x)) < (((x) + (y)) * (2))", P.LESS_THAN),
    (lambda: x * y, "(x) * (y)", BI.MULTIPLY),
    (lambda: True + x, "(1) + (x)", BI.ADD),
    (lambda: True - x, "(1) + (-(x))", BI.ADD),
    (lambda: Index(3) + x, "(3) + (x)", BI.ADD),
    (lambda: Index(3) * (x + y), "(3) * ((x) + (y))", BI.MULTIPLY),
    (lambda: -(x < 1), "-((x) < (1))", UI.MINUS),
    (lambda: 3 > x + y, "((x) + (y)) < (3)", P.LESS_THAN),
    (lambda: True == x, "(x) == (1)", P.EQUAL),
    (lambda: x < y < z, "(y) < (z)", P.LESS_THAN),
    (lambda: sum([x, y], True), "((1) + (x)) + (y)", BI.ADD),
])
def test_operators_build_nodes(build, text, operator):
    node = build()
    assert m.to_string(node) == text
    assert node.operator is operator


def test_operands_are_shared_not_copied():
    e = x & y
    assert e.lhs is x and e.rhs is y
    assert (x + 2).lhs is x and (x + 2).rhs == 2
    assert (2 + x).lhs == 2 and (2 + x).rhs is x
    d = x - 1
    assert d.lhs is x and d.rhs.operator is UI.MINUS and d.rhs.operand == 1
    assert (x & x) is not (x & x)
    # Reflected forms keep a bool operand a Boolean constant.
    assert (True + x).lhs is True and (True == x).rhs is True and (False ^ x).lhs is False
    assert (x * y).lhs is x and (x * y).rhs is y


@pytest.mark.parametrize("operation", [
    lambda: 1 & x, lambda: x & 1, lambda: x | 0, lambda: x ^ 2,
    lambda: x & (y + z), lambda: (y + z) & x, lambda: -x & y, lambda: ~(x + y), lambda: (x + y) | True,
    lambda: x + "5", lambda: "5" + x, lambda: x * 1.5, lambda: x + 2**31, lambda: x < 0.5,
    lambda: x / 2, lambda: x % 2, lambda: x ** 2, lambda: x << 1, lambda: +x, lambda: abs(x),
    lambda: x + [1], lambda: x & "y", lambda: Index(2**40) + x, lambda: Index(1) & x,
])
def test_unconvertible_operands_raise_type_error(operation):
    with pytest.raises(TypeError):
        operation()


@pytest.mark.parametrize("method, operand", [
    ("__and__", 1), ("__rand__", 0), ("__or__", "x"), ("__xor__", None), ("__add__", 1.0),
    ("__rsub__", "1"), ("__mul__", 2**31), ("__lt__", 0.5), ("__eq__", None), ("__eq__", [x]),
])
def test_operator_methods_return_not_implemented(method, operand):
    assert getattr(x, method)(operand) is NotImplemented


def test_integer_classes_have_no_boolean_operators():
    for cls in (m.UnaryIntegerOperation, m.BinaryIntegerOperation):
        for name in ("__and__", "__or__", "__invert__", "__xor__"):
            assert all(name not in vars(base) for base in cls.__mro__)


def test_equality_builds_expressions():
    assert isinstance(x == y, m.PseudoBooleanOperation)
    assert bool(x == y) is True
    assert (x != y) is False
    assert x in [y]
    # Hashing keeps object identity, so nodes serve as dictionary keys.
    twin = m.Bool("x")
    assert {x: 1, twin: 2}[x] == 1 and len({x, twin, x}) == 2


def test_in_place_forms_rebind():
    e = x
    e &= y
    e += 1
    assert m.to_string(e) == "((x) & (y)) + (1)"
    assert x.name == "x"
