"""Callbacks that re-enter the module while it feeds clauses into a container.

The container, transformer and generator below grow the very pool that numbers
the clauses, so that its tables are rebuilt in the middle of the call, and run
the garbage collector. The call must number every literal consistently.
"""
import gc

import pytest

import _korvanel_ext as k
from _korvanel_ext import modelling as m

V = [m.Bool(f"v{i}") for i in range(12)]
CONSTRAINT = (sum(V[1:], V[0]) <= 3) | (V[0] & ~V[5]) | (V[2] + 2 * V[3] >= 2)
OBJECTIVE = 3 * V[0] - 2 * (V[1] & V[2]) + (V[3] | V[4]) + (V[5] + V[6] <= 1)


class Churn:
    """Grows the pool by new names on every call."""

    def __init__(self, pool):
        self.pool, self.calls = pool, 0

    def __call__(self):
        self.calls += 1
        for i in range(300):
            self.pool.get_variable(f"churn_{self.calls}_{i}")
        gc.collect()


def literal_names(clause, pool, aux):
    """Literals as names; auxiliaries, numbered by a process-wide counter, are
    renamed in order of first appearance."""
    names = []
    for lit in clause:
        name = pool.decode_literal(abs(lit)).name
        if name.startswith("aux_"):
            name = aux.setdefault(name, f"aux#{len(aux)}")
        names.append(name if lit > 0 else "~" + name)
    return names


def make_container(weighted, churn, pool, sink):
    """A container that records clauses by name into sink (outside itself)."""
    aux = {}
    if weighted:
        class Container(k.WClauseContainer):
            def add_clause(self, clause, weight=k.SPECIAL_WEIGHTS.TOP_WEIGHT):
                sink.append((str(weight), literal_names(clause, pool, aux)))
                churn()
    else:
        class Container(k.ClauseContainer):
            def add_clause(self, clause):
                sink.append(literal_names(clause, pool, aux))
                churn()
    return Container()


def add_model(weighted, churn_in):
    """Adds the model with the named callbacks churning (the container always
    when churn_in is set) and returns the clauses the container received."""
    sink = []
    pool = m.DimacsVariablePool()
    churn = Churn(pool) if churn_in else (lambda: None)
    container = make_container(weighted, churn, pool, sink)

    def generator():
        if churn_in == "generator":
            churn()
        return pool.new_aux()

    def transformer(expression):
        if churn_in == "transformer":
            churn()
        return m.to_cnf(expression, generator)

    if weighted:
        m.add_to_weighted_container(OBJECTIVE, CONSTRAINT, transformer, container, pool)
    else:
        m.add_to_container(CONSTRAINT, transformer, container, pool)
    return sink, churn


@pytest.mark.parametrize("weighted", [False, True])
@pytest.mark.parametrize("churn_in", ["container", "transformer", "generator"])
def test_callbacks_that_grow_the_pool_mid_call(weighted, churn_in):
    plain, _ = add_model(weighted, None)
    churned, churn = add_model(weighted, churn_in)
    assert churn.calls > len(plain) or churn_in == "container"
    assert plain and churned == plain
