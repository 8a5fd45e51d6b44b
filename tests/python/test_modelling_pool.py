"""DimacsVariablePool from Python: seeding, numbering, decoding, auxiliaries."""
import collections
import types

import pytest

import _korvanel_ext as k
from python_plugin_support import Index

m = k.modelling


def decoded(pool, literal):
    """A decoded literal as (name, positive), or None."""
    e = pool.decode_literal(literal)
    if e is None:
        return None
    if isinstance(e, m.UnaryOperation):
        assert e.operator is m.UnaryOperation.Type.NOT
        return (e.operand.name, False)
    return (e.name, True)


@pytest.mark.parametrize("seed, ids, decodes, next_id", [
    ([], {}, {1: None}, 1),
    ([("a", 3), ("b", 7)], {"a": 3, "b": 7}, {-7: ("b", False), 3: ("a", True), 5: None}, 8),
    ((("a", 3),), {"a": 3}, {3: ("a", True)}, 4),
    ([["a", 1]], {"a": 1}, {1: ("a", True)}, 2),
    ([("a", 1), ("a", 2)], {"a": 2}, {1: ("a", True), 2: ("a", True)}, 3),
    ([("a", 5), ("b", 5)], {"a": 5, "b": 5}, {5: ("b", True)}, 6),
    ({"a": 4, "b": 2}, {"a": 4, "b": 2}, {-2: ("b", False)}, 5),
    ([("a", Index(6))], {"a": 6}, {6: ("a", True)}, 7),
    ([("a", 2147483646)], {"a": 2147483646}, {-2147483646: ("a", False)}, 2147483647),
    (collections.UserList([("a", 3)]), {"a": 3}, {3: ("a", True)}, 4),
    (types.MappingProxyType({"a": 4}), {"a": 4}, {-4: ("a", False)}, 5),
    # Names of auxiliaries (kept as numbers) and names that only look like them.
    ([("aux_3", 7), ("aux_03", 8)], {"aux_3": 7, "aux_03": 8}, {7: ("aux_3", True), -8: ("aux_03", False)}, 9),
    ([("aux_5", 2), ("aux_5", 4)], {"aux_5": 4}, {2: ("aux_5", True), 4: ("aux_5", True)}, 5),
    ([("aux_1", 5), ("b", 5)], {"aux_1": 5, "b": 5}, {5: ("b", True)}, 6),
    ([("aux_9223372036854775808", 1)], {"aux_9223372036854775808": 1}, {1: ("aux_9223372036854775808", True)}, 2),
])
def test_seeding(seed, ids, decodes, next_id):
    pool = m.DimacsVariablePool(seed)
    for literal, expected in decodes.items():
        assert decoded(pool, literal) == expected
    for name, expected in ids.items():
        assert pool.get_variable(name) == expected
    assert pool.get_variable("fresh") == next_id
    assert pool.get_variable("fresh") == next_id


def test_shared_id_in_a_mapping_decodes_to_one_of_the_names():
    pool = m.DimacsVariablePool({"a": 1, "b": 1})
    assert decoded(pool, 1) in (("a", True), ("b", True))
    assert pool.get_variable("a") == pool.get_variable("b") == 1


@pytest.mark.parametrize("seed", [
    "ab", b"ab", [("a",)], [("a", 1, 2)], [(1, 1)], [("a", 1.5)], [("a", 2**31)], [("a", -2**31 - 1)],
    {1: 1}, {"a": "1"}, {"a": 2**31}, 5, [(b"a", 1)],
])
def test_unacceptable_seeds(seed):
    with pytest.raises(TypeError):
        m.DimacsVariablePool(seed)


@pytest.mark.parametrize("seed, name, id", [
    ([("a", 0)], "a", 0),
    ([("a", -1)], "a", -1),
    ({"a": -2}, "a", -2),
    ([("x", 3), ("a b", -2147483648)], "a b", -2147483648),
])
def test_seed_below_1_is_refused_with_its_name_and_id(seed, name, id):
    # Such an id is no variable: 0 is no literal and -n is the negation of n,
    # so clauses made with the pool would be wrong.
    with pytest.raises(ValueError, match=f"DIMACS id {id} of '{name}' is below 1"):
        m.DimacsVariablePool(seed)


@pytest.mark.parametrize("seed", [[("a", 2147483647)], [("a", 3), ("b", 2147483647)], {"big": 2147483647}])
def test_seed_leaving_no_id_for_new_names_is_refused(seed):
    with pytest.raises(ValueError, match="2147483647 leaves no id"):
        m.DimacsVariablePool(seed)


def test_last_id_is_given_once_then_the_pool_refuses_new_names():
    pool = m.DimacsVariablePool([("a", 2147483646)])
    assert pool.get_variable("last") == 2147483647
    with pytest.raises(RuntimeError, match="no DIMACS id left"):
        pool.get_variable("one more")
    assert pool.get_variable("last") == 2147483647 and pool.get_variable("a") == 2147483646
    formula = k.CnfFormula()
    with pytest.raises(RuntimeError, match="no DIMACS id left"):
        m.add_to_container(m.Bool("a") & m.Bool("new"), lambda e: e, formula, pool)
    assert formula.clauses() == [[2147483646]]


def test_fresh_pool_numbers_in_order_of_first_use():
    pool = m.DimacsVariablePool()
    assert [pool.get_variable(n) for n in ["x", "y", "x"]] == [1, 2, 1]
    assert decoded(pool, -2) == ("y", False) and decoded(pool, 2) == ("y", True)
    assert pool.decode_literal(3) is None and pool.decode_literal(0) is None
    assert pool.decode_literal(2) is not pool.decode_literal(2)
    assert pool.get_variable("z") == 3


@pytest.mark.parametrize("call", [
    lambda pool: pool.decode_literal(2147483648),
    lambda pool: pool.decode_literal(-2147483649),
    lambda pool: pool.decode_literal(1.0),
    lambda pool: pool.decode_literal("1"),
    lambda pool: pool.get_variable(1),
    lambda pool: pool.get_variable(b"x"),
    lambda pool: pool.new_aux(1),
])
def test_method_arguments(call):
    with pytest.raises(TypeError):
        call(m.DimacsVariablePool([("a", 1)]))


def test_decode_extreme_literals():
    pool = m.DimacsVariablePool([("a", 1)])
    assert pool.decode_literal(-2147483648) is None
    assert decoded(pool, Index(-1)) == ("a", False)


def test_auxiliaries_never_collide():
    first, second = m.DimacsVariablePool(), m.DimacsVariablePool()
    names = [first.new_aux().name, second.new_aux().name, first.new_aux().name]
    names += [m.to_cnf(m.Or(m.Bool("a") & m.Bool("b"), m.Bool("c") & m.Bool("d"))).lhs.lhs.lhs.name]
    assert all(name.startswith("aux_") for name in names)
    assert len(set(names)) == len(names)
    assert first.new_aux() is not first.new_aux()
    # A name the pool already knows is skipped.
    # (Other tests of this process may have moved the counter far; seed only
    # the next 50 names.)
    start = int(names[-1][4:]) + 1
    taken = m.DimacsVariablePool([(f"aux_{start + i}", i + 1) for i in range(50)])
    fresh = taken.new_aux().name
    assert fresh == f"aux_{start + 50}" and taken.get_variable(fresh) == 51
    # A new auxiliary gets its id only when it is first numbered.
    pool = m.DimacsVariablePool()
    aux = pool.new_aux()
    assert pool.get_variable("q") == 1 and pool.get_variable(aux.name) == 2


def test_pool_numbering_spans_calls():
    pool, formula = m.DimacsVariablePool(), k.CnfFormula()
    a, b, c = m.Bool("a"), m.Bool("b"), m.Bool("c")
    m.add_to_container(a | b, m.to_cnf, formula, pool)
    m.add_to_container(~b | c, m.to_cnf, formula, pool)
    assert formula.clauses() == [[1, 2], [-2, 3]]
    assert [pool.get_variable(n) for n in "abc"] == [1, 2, 3]


def test_pool_subclass_is_a_pool():
    class NamedPool(m.DimacsVariablePool):
        def __init__(self, names):
            super().__init__([(name, i + 10) for i, name in enumerate(names)])

    pool, formula = NamedPool("ab"), k.CnfFormula()
    m.add_to_container(m.Bool("b") | m.Bool("c"), m.to_cnf, formula, pool)
    assert formula.clauses() == [[11, 12]]
    assert decoded(pool, -12) == ("c", False)


def test_pool_cannot_be_copied_from_python():
    import copy
    import pickle
    pool = m.DimacsVariablePool([("a", 1)])
    for duplicate in (copy.copy, copy.deepcopy, pickle.dumps):
        with pytest.raises(TypeError):
            duplicate(pool)
