"""Python values crossing into expressions and back: constants, ranges, None, identity."""
import fractions
from decimal import Decimal

import pytest

import _korvanel_ext as k
from modelling_support import Nodeless
from python_plugin_support import Index

m = k.modelling


class RaisingIndex:
    def __index__(self):
        raise ValueError("no index")


@pytest.fixture
def x():
    return m.Bool("x")


def test_bools_stay_boolean_constants(x):
    assert m.And(x, True).rhs is True
    assert m.Add(x, True).rhs is True
    assert m.Add(x, False).rhs is False
    assert m.evaluate(True, {}) is True
    assert m.to_string(True) == "1"
    assert m.to_string(m.Add(True, 1)) == "(1) + (1)"


def test_integers_stay_integers(x):
    assert m.Add(x, 1).rhs == 1 and type(m.Add(x, 1).rhs) is int
    assert m.evaluate(1, {}) == 1 and m.evaluate(1, {}) is not True
    assert m.to_string(5) == "5"


@pytest.mark.parametrize("value", [0, 1, -1, 1.0, "x", b"x", None, Index(1), Decimal(1), fractions.Fraction(1)])
def test_nothing_but_nodes_and_bools_is_boolean(x, value):
    with pytest.raises(TypeError):
        m.And(x, value)
    with pytest.raises(TypeError):
        m.Not(value)


@pytest.mark.parametrize("value, accepted", [
    (2147483647, True), (-2147483648, True), (2147483648, False), (-2147483649, False),
    (Index(7), True), (Index(2**40), False), (1.0, False), (0.5, False), ("5", False), (b"5", False),
    (Decimal("2.7"), False), (Decimal(2), False), (fractions.Fraction(2), False), (None, False), ([1], False),
    (type("IntSubclass", (int,), {})(5), True), (RaisingIndex(), False),
])
def test_integer_constants(x, value, accepted):
    if accepted:
        assert m.Add(x, value).rhs == int(value.__index__())
        assert m.to_string(x + value) == f"(x) + ({value.__index__()})"
    else:
        with pytest.raises(TypeError):
            m.Add(x, value)
        with pytest.raises(TypeError):
            x + value
        with pytest.raises(TypeError):
            x < value


def test_overloads_prefer_exact_types():
    # Without conversion first: True is Boolean, 5 integer; an index object only converts.
    assert m.to_string(True) == "1"
    assert m.to_string(Index(12)) == "12"
    assert m.evaluate(Index(3), {}) == 3


NONE_CALLS = [
    lambda x, pool, f: m.And(x, None),
    lambda x, pool, f: m.Add(None, x),
    lambda x, pool, f: m.LessThan(x, None),
    lambda x, pool, f: m.to_string(None),
    lambda x, pool, f: m.evaluate(None, {}),
    lambda x, pool, f: m.evaluate(x, None),
    lambda x, pool, f: m.evaluate(x, {"x": None}),
    lambda x, pool, f: m.parse(None),
    lambda x, pool, f: m.to_cnf(None),
    lambda x, pool, f: m.to_cnf(x, None),
    lambda x, pool, f: m.nnf_plus_to_cnf_plus_tseitin(x, None),
    lambda x, pool, f: m.cnf_plus_to_cnf_tseitin(x, None),
    lambda x, pool, f: m.add_to_container(None, m.to_cnf, f, pool),
    lambda x, pool, f: m.add_to_container(x, None, f, pool),
    lambda x, pool, f: m.add_to_container(x, m.to_cnf, None, pool),
    lambda x, pool, f: m.add_to_container(x, m.to_cnf, f, None),
    lambda x, pool, f: m.add_to_weighted_container(x, True, m.to_cnf, k.WcnfFormula(), None),
    lambda x, pool, f: m.add_to_weighted_container(x, None, m.to_cnf, k.WcnfFormula(), pool),
    lambda x, pool, f: m.Bool(None),
    lambda x, pool, f: m.DimacsVariablePool(None),
    lambda x, pool, f: m.DimacsVariablePool([("a", None)]),
    lambda x, pool, f: pool.get_variable(None),
    lambda x, pool, f: pool.decode_literal(None),
]


@pytest.mark.parametrize("call", NONE_CALLS)
def test_none_is_refused_everywhere(x, call):
    pool, formula = m.DimacsVariablePool(), k.CnfFormula()
    with pytest.raises(TypeError):
        call(x, pool, formula)
    assert formula.clauses() == []


@pytest.mark.parametrize("operation", [
    lambda x: x & None, lambda x: None | x, lambda x: x ^ None, lambda x: x + None, lambda x: None * x,
    lambda x: x - None, lambda x: x < None,
])
def test_operators_decline_none(x, operation):
    with pytest.raises(TypeError):
        operation(x)
    assert (x == None) is False  # noqa: E711 -- declined, then identity
    assert (x != None) is True  # noqa: E711


def test_nodeless_instance_is_refused(x):
    empty = m.Bool.__new__(Nodeless)
    with pytest.warns(RuntimeWarning), pytest.raises(TypeError):
        m.And(empty, x)
    with pytest.warns(RuntimeWarning), pytest.raises(TypeError):
        x & empty


def test_node_identity_is_kept(x):
    y = m.Bool("y")
    e = m.And(x, m.Or(y, x))
    assert e.lhs is x and e.rhs.rhs is x and e.rhs.lhs is y
    assert e.rhs is e.rhs and e.operator is m.BinaryOperation.Type.AND
    # Through a native transformation: leaves are shared, not copied.
    nnf = m.to_nnf_plus(m.Not(m.Not(x)))
    assert nnf is x
    assert m.to_cnf(x) is x
    twice = m.Bool("x")
    assert twice is not x and twice.name == x.name


def test_node_outlives_its_first_object():
    e = m.Bool("a") & m.Bool("b")
    lhs = e.lhs
    assert lhs.name == "a" and e.lhs is lhs
    del lhs
    assert e.lhs.name == "a"


def test_bool_subclass(x):
    class Var(m.Bool):
        pass

    v = Var("v")
    assert isinstance(v, Var) and v.name == "v"
    assert m.to_string(v & x) == "(v) & (x)"
    assert m.to_string(m.Add(v, 1)) == "(v) + (1)"
    assert "(t) | " in m.to_string(m.nnf_plus_to_cnf_plus_tseitin(m.Or(x & x, x & x), lambda: Var("t")))


@pytest.mark.parametrize("mapping, accepted", [
    ({"x": True, "y": False}, True),
    ({"x": True, "y": 0}, False),
    ({"x": True, "y": "False"}, False),
    ({"x": True, 1: False}, False),
])
def test_evaluate_reads_a_mapping_of_str_to_bool(x, mapping, accepted):
    expression = x & ~m.Bool("y")
    if accepted:
        assert m.evaluate(expression, mapping) is True
        assert m.evaluate(expression, type("M", (dict,), {})(mapping)) is True
    else:
        with pytest.raises(TypeError):
            m.evaluate(expression, mapping)


def test_evaluate_missing_variable(x):
    with pytest.raises(IndexError, match="map::at"):
        m.evaluate(x, {})
