"""Transformations, parsing and clause generation called from Python, checked semantically."""
import contextlib
import itertools
import operator

import pytest

import _korvanel_ext as k
from modelling_support import (ListContainer, ListWContainer, Nodeless, assignments, random_expressions,
                               satisfiable, units)

m = k.modelling
a, b, c, d = (m.Bool(n) for n in "abcd")
TOP = k.SPECIAL_WEIGHTS.TOP_WEIGHT


def model_of(expression, transformer, container_factory):
    pool, container = m.DimacsVariablePool(), container_factory()
    m.add_to_container(expression, transformer, container, pool)
    clauses = container.clauses() if hasattr(container, "clauses") else container.received
    return pool, clauses


@pytest.mark.parametrize("container_factory", [k.CnfFormula, ListContainer])
@pytest.mark.parametrize("transformer", [
    m.to_cnf,
    lambda e: m.to_cnf(e, m.DimacsVariablePool().new_aux),
    lambda e: m.cnf_plus_to_cnf_tseitin(m.nnf_plus_to_cnf_plus(m.to_nnf_plus(m.remove_implications(e))),
                                        m.DimacsVariablePool().new_aux),
])
def test_clauses_agree_with_evaluate(container_factory, transformer):
    for expression in random_expressions(25):
        pool, clauses = model_of(expression, transformer, container_factory)
        for assignment in assignments("abcd"):
            expected = m.evaluate(expression, assignment)
            assert satisfiable(clauses, units(pool, assignment)) == expected, m.to_string(expression)


def test_clause_order_and_ids():
    pool, clauses = model_of((a & b) & (~c | d), lambda e: e, k.CnfFormula)
    assert clauses == [[1], [2], [-3, 4]]
    assert [pool.get_variable(n) for n in "abcd"] == [1, 2, 3, 4]
    assert model_of(m.Or(a, m.Or(False, ~a)), lambda e: e, k.CnfFormula)[1] == [[1, -1]]
    assert model_of(True, lambda e: e, k.CnfFormula)[1] == []
    assert model_of(a, lambda e: False, k.CnfFormula)[1] == [[]]


@pytest.mark.parametrize("cnf, message, added", [
    (a & (b < 1), "Invalid CNF", [[1]]),
    (a & ~~b, r"Invalid CNF \(expected Not\(Bool\)", [[1]]),
    (m.Xor(a, b), r"Invalid CNF \(expected OR\)", []),
])
def test_malformed_cnf_keeps_what_was_added(cnf, message, added):
    formula, pool = k.CnfFormula(), m.DimacsVariablePool()
    with pytest.raises(RuntimeError, match=message):
        m.add_to_container(a, lambda e: cnf, formula, pool)
    assert formula.clauses() == added


def test_container_must_be_a_clause_container():
    for container in (k.WcnfFormula(), object(), [], ListWContainer()):
        with pytest.raises(TypeError):
            m.add_to_container(a, m.to_cnf, container, m.DimacsVariablePool())
    with pytest.raises(TypeError):
        m.add_to_weighted_container(a, True, m.to_cnf, k.CnfFormula(), m.DimacsVariablePool())
    with pytest.raises(TypeError):
        m.add_to_container(a, m.to_cnf, k.CnfFormula())


def test_container_exception_reaches_the_caller_and_clauses_stay():
    class Failing(ListContainer):
        def add_clause(self, clause):
            if len(self.received) == 2:
                raise KeyError("full")
            super().add_clause(clause)

    container = Failing()
    with pytest.raises(KeyError, match="full"):
        m.add_to_container(a & b & c & d, lambda e: e, container, m.DimacsVariablePool())
    assert container.received == [[1], [2]]


# Callables given to the native code.

def test_transformer_sees_the_expression_and_may_return_constants():
    seen = []

    def transformer(e):
        seen.append(e)
        return True

    formula = k.CnfFormula()
    expression = a | b
    m.add_to_container(expression, transformer, formula, m.DimacsVariablePool())
    assert seen == [expression] and seen[0] is expression and formula.clauses() == []


class NodelessBadRepr(Nodeless):
    def __repr__(self):
        return "\ud800"  # not encodable as UTF-8


def nodeless(cls=Nodeless):
    return m.Bool.__new__(cls)


# None or a node-less object would be an empty node: refused by name. Any other
# result that does not convert is the standard bad cast.
RESULT_ERRORS = [
    (lambda: None, r"^{role} returned None, which is not "),
    (nodeless, r"^{role} returned <.*Nodeless object at .*>, which holds no node$"),
    (lambda: nodeless(NodelessBadRepr), r"^{role} returned an object of type NodelessBadRepr, which holds no node$"),
    (lambda: 1, r"^std::bad_cast$"),
    (lambda: "a", r"^std::bad_cast$"),
    (lambda: [], r"^std::bad_cast$"),
    (lambda: a + 1, r"^std::bad_cast$"),
]


@pytest.mark.parametrize("make, message", RESULT_ERRORS + [(lambda: 0, r"^std::bad_cast$")])
def test_transformer_result_that_is_no_expression(make, message):
    formula, result = k.CnfFormula(), make()
    with pytest.warns(RuntimeWarning) if isinstance(result, Nodeless) else contextlib.nullcontext():
        with pytest.raises(RuntimeError, match=message.format(role="cnf_transformer")):
            m.add_to_container(a, lambda e: result, formula, m.DimacsVariablePool())
    assert formula.clauses() == []


@pytest.mark.parametrize("make, message", RESULT_ERRORS + [(lambda: True, r"^std::bad_cast$"),
                                                           (lambda: ~a, r"^std::bad_cast$")])
def test_generator_result_that_is_no_bool(make, message):
    result = make()
    for convert in (lambda e, f: m.to_cnf(e, f), m.nnf_plus_to_cnf_plus_tseitin):
        with pytest.warns(RuntimeWarning) if isinstance(result, Nodeless) else contextlib.nullcontext():
            with pytest.raises(RuntimeError, match=message.format(role="new_aux_fn")):
                convert(m.Or(a & b, c & d), lambda: result)


def test_callable_exceptions_propagate_unchanged():
    error = ValueError("from the generator")

    def generator():
        raise error

    with pytest.raises(ValueError) as caught:
        m.to_cnf(m.Or(a & b, c & d), generator)
    assert caught.value is error

    calls = []

    def transformer(e):
        calls.append(e)
        if len(calls) == 3:
            raise LookupError("third term")
        return m.to_cnf(e)

    wcnf = k.WcnfFormula()
    with pytest.raises(LookupError, match="third term"):
        m.add_to_weighted_container(2 * a + 3 * b + c, True, transformer, wcnf, m.DimacsVariablePool())
    assert wcnf.soft_clauses() == [(2, [1])]


def test_not_callable_is_refused():
    pool = m.DimacsVariablePool()
    for call in (lambda: m.cnf_plus_to_cnf_tseitin(a, pool), lambda: m.to_cnf(a, "f"),
                 lambda: m.add_to_container(a, 5, k.CnfFormula(), pool)):
        with pytest.raises(TypeError):
            call()


def test_generators_draw_fresh_names():
    e = m.Or(a & b, c & d)
    pool = m.DimacsVariablePool()
    first = m.to_string(m.to_cnf(e, pool.new_aux))
    assert "aux_" in first

    def first_aux():
        return int(m.to_cnf(e).lhs.lhs.lhs.name[4:])

    numbers = [first_aux(), first_aux()]
    assert numbers[1] > numbers[0]
    assert m.to_cnf(a & b).lhs is a  # no auxiliary needed, the counter stays
    assert first_aux() - numbers[1] == numbers[1] - numbers[0]


def generated_names_in_order(pool, max_var, users):
    """The names of ids 1..max_var, generated ones replaced by their rank."""
    names = [pool.decode_literal(i).name for i in range(1, max_var + 1)]
    ranks = {}
    return [n if n in users else ranks.setdefault(n, f"generated {len(ranks)}") for n in names]


def test_to_cnf_as_transformer_adds_what_its_result_holds():
    # add_to_container recognises to_cnf and numbers its clauses without
    # building them; a user variable named like an auxiliary stays itself
    # (one the default generator has passed already).
    m.to_cnf((a & b) | (c & d))
    user = m.Bool("aux_0")
    total = 3 * a + 2 * ~b + c + user
    cases = [total <= 3, total >= 3, (total == 2) | d, m.Iff(a + b + c <= 1, d), (a & b) | (c & user)]
    cases += random_expressions(30, names="abc")
    for e in cases:
        direct, pool_direct = k.CnfFormula(), m.DimacsVariablePool()
        m.add_to_container(e, m.to_cnf, direct, pool_direct)
        built, pool_built = k.CnfFormula(), m.DimacsVariablePool()
        m.add_to_container(m.to_cnf(e), lambda v: v, built, pool_built)
        assert direct.clauses() == built.clauses(), m.to_string(e)
        users = {"a", "b", "c", "d", "aux_0"}
        assert (generated_names_in_order(pool_direct, direct.max_var(), users)
                == generated_names_in_order(pool_built, built.max_var(), users))


# Transformations and parsing.

@pytest.mark.parametrize("transform, expression, text", [
    (m.remove_implications, m.If(a, b), "(~(a)) | (b)"),
    (m.remove_implications, m.Iff(a, b), "((~(a)) | (b)) & ((a) | (~(b)))"),
    (m.to_nnf_plus, ~(a & ~b), "(~(a)) | (b)"),
    (m.to_nnf_plus, ~(a + b <= 1), "((a) + (b)) > (1)"),
    (m.nnf_plus_to_cnf_plus, a | (b & c), "((a) | (c)) & ((a) | (b))"),
    (m.to_cnf, a, "a"),
    (m.to_cnf, True, "1"),
])
def test_transformations(transform, expression, text):
    assert m.to_string(transform(expression)) == text


@pytest.mark.parametrize("transform, expression, message", [
    (m.to_nnf_plus, m.Xor(a, b), "Invalid operation when converting to NNF+"),
    (m.to_cnf, m.Xor(a, b), "Invalid operation when converting to NNF+"),
    (m.to_cnf, a * b <= 1, r"Non linear operation \(\(a\) \* \(b\)\)"),
    (lambda e: m.cnf_plus_to_cnf_tseitin(e, m.DimacsVariablePool().new_aux), a | (b & c),
     "is not a conjunction of clauses"),
])
def test_transformation_errors(transform, expression, message):
    with pytest.raises(RuntimeError, match=message):
        transform(expression)


def test_parse():
    e = m.parse(" a & ~a | (b + 2 * c >= 2) ")
    assert m.to_string(e) == "((a) & (~(a))) | (((b) + ((2) * (c))) >= (2))"
    assert e.lhs.lhs is e.lhs.rhs.operand
    assert isinstance(m.parse("x"), m.Bool)
    for text, message in [("", "failed to parse"), ("a b", r'Partial parse \(pending "b"\)'),
                          ("x &", r'Partial parse \(pending "&"\)')]:
        with pytest.raises(RuntimeError, match=message):
            m.parse(text)
    with pytest.raises(TypeError):
        m.parse(b"a")


# Weighted clauses.

OBJECTIVES = [
    3 * a - 2 * b + 5,
    -a + 7,
    m.Add(a, a) + 2 * (b & c),
    (a | ~b) * 4 - 3 * (c | d),
    -(2 * (a + -b)) + (b + c <= 1) * 3,
    m.Multiply(2, m.Add(d, 3)) - (a & ~d),
    (a & b) + (c & d) - (a & c),
]
HARD = [True, a | b, ~(a & d), (a + b + c <= 2) & (c | d)]


@pytest.mark.parametrize("transformer", [m.to_cnf, lambda e: m.to_cnf(e, m.DimacsVariablePool().new_aux)])
@pytest.mark.parametrize("objective, hard", list(itertools.product(OBJECTIVES, HARD))[::2])
def test_weighted_against_brute_force(transformer, objective, hard):
    pool, container = m.DimacsVariablePool(), ListWContainer()
    constant = m.add_to_weighted_container(objective, hard, transformer, container, pool)
    soft = [(clause, weight) for clause, weight in container.received if weight != TOP]
    hard_clauses = [clause for clause, weight in container.received if weight == TOP]
    assert container.received == [(c, w) for c, w in soft] + [(c, TOP) for c in hard_clauses]
    originals = [pool.get_variable(n) for n in "abcd"]
    extra = sorted({abs(l) for c, _ in container.received for l in c} - set(originals))
    assert len(extra) <= 14
    for assignment in assignments("abcd"):
        fixed = units(pool, assignment)
        if not m.evaluate(hard, assignment):
            assert not satisfiable(hard_clauses, fixed)
            continue
        best = None
        for values in itertools.product((False, True), repeat=len(extra)):
            literals = set(fixed) | {v if value else -v for v, value in zip(extra, values)}
            if not all(any(l in literals for l in clause) for clause in hard_clauses):
                continue
            value = constant + sum(w for clause, w in soft if any(l in literals for l in clause))
            assert value <= m.evaluate(objective, assignment)
            best = value if best is None else max(best, value)
        assert best == m.evaluate(objective, assignment), m.to_string(objective)


def test_weighted_returns_the_constant_and_soft_clauses_first():
    wcnf = k.WcnfFormula()
    constant = m.add_to_weighted_container(3 * a - 2 * b + 5, a | c, lambda e: e, wcnf, m.DimacsVariablePool())
    assert constant == 3
    assert wcnf.soft_clauses() == [(3, [1]), (2, [-2])]
    assert wcnf.hard_clauses() == [[1, 3]]


def test_weighted_non_linear_objective():
    wcnf = k.WcnfFormula()
    with pytest.raises(RuntimeError, match=r"^Found non linear operation: \(z\) \+ \(\(a\) \* \(b\)\)$"):
        m.add_to_weighted_container(m.Bool("z") + a * b, True, m.to_cnf, wcnf, m.DimacsVariablePool())
    assert wcnf.soft_clauses() == [] and wcnf.hard_clauses() == []


# What holds from Python for the native conversions' safety rules.

def test_deep_expressions_do_not_exhaust_the_stack():
    n = 100_000
    names = [m.Bool(f"v{i}") for i in range(n)]
    chain = names[0]
    for v in names[1:]:
        chain = chain & v
    negations = a
    for _ in range(n):
        negations = ~negations
    total = names[0]
    for v in names[1:]:
        total = total + v
    assignment = {v.name: True for v in names}
    assert m.evaluate(chain, assignment) is True
    assert m.evaluate(total, assignment) == n
    assert len(m.to_string(chain)) > 4 * n
    assert m.to_nnf_plus(negations) is a
    formula = k.CnfFormula()
    m.add_to_container(chain, m.to_cnf, formula, m.DimacsVariablePool())
    assert len(formula.clauses()) == n
    cnf = m.to_cnf(m.Or(chain, a & b))
    del chain, negations, total, cnf, names


def test_parse_on_a_small_stack_says_the_stack_is_too_small(run_python):
    # In a fresh interpreter: the thread stack size is process-wide.
    result = run_python("""
        import threading
        m = k.modelling
        found = {}
        def work():
            found["deep"] = outcome(lambda: m.parse("(" * 400 + "a" + ")" * 400))
            found["shallow"] = outcome(lambda: m.to_string(m.parse("(" * 20 + "a" + ")" * 20)))
        threading.stack_size(128 * 1024)
        thread = threading.Thread(target=work)
        thread.start()
        thread.join()
        out(**found)
        """)
    assert result["deep"] == ["RuntimeError", "Expression is nested too deeply for this thread: its stack (128 KiB) "
                                              "is too small for this depth"]
    assert result["shallow"] == ["ok", "a"]


@pytest.mark.parametrize("comparison, holds", [
    (a < -2147483648, False),
    (a + b >= -2147483648, True),
    (m.Multiply(2147483647, a) - b >= 2147483647, None),
    (m.Multiply(-2147483647, a) - b < -2147483647, None),
    (-2147483647 - 1 <= a - b, True),
])
def test_comparisons_near_the_32_bit_limits(comparison, holds):
    pool, clauses = model_of(comparison, m.to_cnf, k.CnfFormula)
    for assignment in assignments("ab"):
        expected = m.evaluate(comparison, assignment) if holds is None else holds
        assert satisfiable(clauses, units(pool, assignment)) == expected


MAX32, MIN32 = 2**31 - 1, -2**31
POWER62 = a * MIN32 * MIN32


@pytest.mark.parametrize("term, value", [
    (a * MAX32 + 1, 2**31),
    (a * 65536 * 65536, 2**32),
    (a * MAX32 + b * MAX32, 2**32 - 2),
    (-(a * MIN32), 2**31),
    (MIN32 - a, -2**31 - 1),
    (m.Add(MAX32, 1), 2**31),
    (m.Minus(MIN32), 2**31),
    (m.Multiply(MIN32, MIN32) * -2 * b, -2**63),
    (POWER62 + (POWER62 - b), 2**63 - 1),
    (m.Multiply(0, POWER62 * POWER62), 0),
])
def test_integer_values_are_exact_as_their_comparisons(term, value):
    ones = {"a": True, "b": True}
    assert type(m.evaluate(term, ones)) is int and m.evaluate(term, ones) == value
    for bound in (MIN32, -1, 0, 1, MAX32):
        for compare in (operator.lt, operator.le, operator.eq, operator.ge, operator.gt):
            assert m.evaluate(compare(term, bound), ones) == compare(value, bound), (m.to_string(term), bound)


@pytest.mark.parametrize("term", [POWER62 * 2, -(POWER62 * -2), POWER62 * -2 - b, m.Multiply(MAX32, MAX32) * POWER62])
def test_integer_values_beyond_64_bits_raise(term):
    for expression in (term, term >= 0):
        with pytest.raises(RuntimeError, match=r"^Integer overflow \(the value does not fit in 64 bits\)$"):
            m.evaluate(expression, {"a": True, "b": True})


def test_weighted_arithmetic_is_64_bit_and_checked():
    constant = m.add_to_weighted_container(m.Add(2147483647, 2147483647) + a, True, m.to_cnf, k.WcnfFormula(),
                                           m.DimacsVariablePool())
    assert constant == 4294967294
    huge = m.Multiply(2147483647, m.Multiply(2147483647, m.Multiply(2147483647, a)))
    with pytest.raises(RuntimeError):
        m.add_to_weighted_container(huge, True, m.to_cnf, k.WcnfFormula(), m.DimacsVariablePool())
