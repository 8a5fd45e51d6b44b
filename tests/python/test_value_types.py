"""The small value types: SolvingBudget, PbConstraint, InterfaceInfo and the enumerations."""
import enum

import pytest

import _korvanel_ext as k
from python_plugin_support import call, load_probe

OP = k.PbConstraint.OP


def test_solving_budget_fields():
    budget = k.SolvingBudget()
    assert (budget.num_conflicts, budget.num_propagations, budget.cpu_time_seconds) == (None, None, None)
    budget = k.SolvingBudget(num_conflicts=1000, cpu_time_seconds=-1)
    assert (budget.num_conflicts, budget.num_propagations, budget.cpu_time_seconds) == (1000, None, -1)
    budget.num_propagations = 7
    budget.num_conflicts = None
    assert (budget.num_conflicts, budget.num_propagations) == (None, 7)


@pytest.mark.parametrize(
    "make",
    [
        lambda: k.SolvingBudget(1000),
        lambda: k.SolvingBudget(num_conflicts=2**31),
        lambda: k.SolvingBudget(num_conflicts=1.0),
        lambda: k.PbConstraint("12", OP.LTE, 1),
        lambda: k.PbConstraint([1], OP.LTE, 2**31),
        lambda: k.PbConstraint([1], 9, 1),
        lambda: k.PbConstraint([1.0], OP.LTE, 1),
        lambda: k.PbConstraint([2**63], OP.LTE, 1),
    ],
)
def test_refused_constructor_arguments(make):
    with pytest.raises(TypeError):
        make()


def test_pb_constraint_fields():
    plain = k.PbConstraint([1, 2], OP.LTE, 1)
    assert plain.weights is None
    assert k.PbConstraint([1, 2], [], OP.LTE, 1).weights == []
    uneven = k.PbConstraint(lits=(1, 2), weights=[3], op=OP.GT, bound=-4)
    assert (uneven.lits, uneven.weights, uneven.op, uneven.bound) == ([1, 2], [3], OP.GT, -4)

    plain.lits.append(5)
    assert plain.lits == [1, 2]
    plain.lits = [7]
    plain.op = OP.EQ
    plain.bound = 3
    assert (plain.lits, plain.op, plain.bound) == ([7], OP.EQ, 3)
    with pytest.raises(AttributeError):
        plain.weights = [1]
    assert plain != k.PbConstraint([7], OP.EQ, 3)


@pytest.mark.parametrize(
    "constraint, text",
    [
        (k.PbConstraint([1, -2, 3], OP.LTE, 2), "PbConstraint(lits=[1, -2, 3], weights=None, op=PbConstraint.LTE, bound=2)"),
        (k.PbConstraint([], [], OP.LT, 0), "PbConstraint(lits=[], weights=[], op=PbConstraint.LT, bound=0)"),
        (k.PbConstraint([4], [-5, 6], OP.GT, -1), "PbConstraint(lits=[4], weights=[-5, 6], op=PbConstraint.GT, bound=-1)"),
        (k.PbConstraint([1], OP.GTE, 0), "PbConstraint(lits=[1], weights=None, op=PbConstraint.GTE, bound=0)"),
        (k.PbConstraint([1], OP.EQ, 1), "PbConstraint(lits=[1], weights=None, op=PbConstraint.EQ, bound=1)"),
    ],
)
def test_pb_constraint_repr(constraint, text):
    assert repr(constraint) == text


@pytest.mark.parametrize(
    "enumeration, members, values",
    [
        (k.SPECIAL_WEIGHTS, ["TOP_WEIGHT"], [0]),
        (OP, ["LTE", "LT", "GTE", "GT", "EQ"], [1, 0, 3, 2, 4]),
        (k.MAXSAT_ANSWER, ["UNKNOWN", "SATISFIABLE", "UNSATISFIABLE", "OPTIMAL"], [0, 1, 2, 3]),
        (k.CompressionFormat, ["NONE", "GZIP", "BZIP2", "XZ", "ZSTD"], [0, 1, 2, 3, 4]),
    ],
)
def test_enumerations(enumeration, members, values):
    assert issubclass(enumeration, enum.Enum) and not issubclass(enumeration, int)
    assert [m.name for m in enumeration] == members
    assert [m.value for m in enumeration] == values
    assert all(m != m.value for m in enumeration)


def test_exported_enumeration_members():
    assert k.TOP_WEIGHT is k.SPECIAL_WEIGHTS.TOP_WEIGHT
    for name in ("UNKNOWN", "SATISFIABLE", "UNSATISFIABLE", "OPTIMAL"):
        assert getattr(k, name) is getattr(k.MAXSAT_ANSWER, name)
    for name in ("LTE", "LT", "GTE", "GT", "EQ"):
        assert getattr(k.PbConstraint, name) is getattr(OP, name)
    assert not hasattr(k, "NONE") and not hasattr(k, "LTE")


@pytest.mark.parametrize("cls", [k.InterfaceInfo, k.PbToCnfEncoder.ContextState, k.Plugin, k.ParameterSpace,
                                 k.Parameter, k.IntegerParameter])
def test_classes_without_constructor(cls):
    with pytest.raises(TypeError):
        cls()


def test_interface_info(good, broken):
    info = k.read_interface_info(good / "fixture_cadical.so")
    again = k.read_interface_info(str(good / "fixture_cadical.so"))
    assert info is not again
    assert (info.api_version, info.interface_name, info.implementation_name) == (2, "Korvanel::SatSolver", "cadical")
    assert repr(info) == repr(again) == (
        "<InterfaceInfo api_version=2, interface_name='Korvanel::SatSolver', implementation_name='cadical'>")

    nameless = k.read_interface_info(broken / "fixture_broken_null_name.so")
    assert nameless.implementation_name is None
    with pytest.raises(RuntimeError, match="^basic_string: construction from null is not valid$"):
        repr(nameless)
    assert k.read_interface_info(broken / "fixture_broken_version_3.so").api_version == 3


@pytest.mark.parametrize(
    "path, error, text",
    [
        ("/nonexistent/lib.so", RuntimeError, "Failed to load shared library: "),
        ("broken/fixture_text.so", RuntimeError, "Failed to load shared library: "),
        ("broken/fixture_broken_no_info.so", RuntimeError, "Failed to load symbol 'get_interface_info': "),
        (5, TypeError, "incompatible function arguments"),
        ("bad\0path", TypeError, "incompatible function arguments"),
    ],
)
def test_read_interface_info_errors(broken, path, error, text):
    if isinstance(path, str) and path.startswith("broken/"):
        path = broken / path[len("broken/"):]
    with pytest.raises(error) as raised:
        k.read_interface_info(path)
    assert text in str(raised.value)


def test_integer_in_place_of_a_member():
    assert k.PbConstraint([1], 1, 1).op is OP.LTE


def test_native_constraint_with_an_unknown_operator():
    seen = []

    class Encoder(k.PbToCnfEncoder):
        def encode(self, constraint, container, context):
            seen.append(constraint)

    assert call(load_probe(), Encoder(), "encode", [[1, -2], [3], 9, 4], k.CnfFormula(), "none") == "none"
    constraint = seen[0]
    assert (constraint.lits, constraint.weights, constraint.bound) == ([1, -2], [3], 4)
    with pytest.raises(ValueError, match="9 is not a valid"):
        constraint.op
    with pytest.raises(RuntimeError, match="^unreachable$"):
        repr(constraint)
