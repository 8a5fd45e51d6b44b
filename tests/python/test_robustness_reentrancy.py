"""Callbacks that re-enter the module while it feeds clauses into a container.

The Python container, transformer and generator below grow the very pool that
numbers the clauses (forcing its tables to be rebuilt) and drop every Python
reference to the container and the pool while the native call still uses
them. The call must finish and number every literal consistently.
"""
import gc

import pytest

import _korvanel_ext as k
from _korvanel_ext import modelling as m

V = [m.Bool(f"v{i}") for i in range(12)]
CONSTRAINT = (sum(V[1:], V[0]) <= 3) | (V[0] & ~V[5]) | (V[2] + 2 * V[3] >= 2)
OBJECTIVE = 3 * V[0] - 2 * (V[1] & V[2]) + (V[3] | V[4]) + (V[5] + V[6] <= 1)


class Churn:
    """Grows the pool and drops the caller's references on every call."""

    def __init__(self, refs):
        self.refs = refs
        self.calls = 0

    def __call__(self):
        self.calls += 1
        for i in range(300):
            self.refs["pool"].get_variable(f"churn_{self.calls}_{i}")
        self.refs.pop("container", None)
        gc.collect()


class ChurningContainer(k.ClauseContainer):
    def __init__(self, churn):
        super().__init__()
        self.churn, self.clauses = churn, []

    def add_clause(self, clause):
        self.clauses.append(list(clause))
        self.churn()


class ChurningWContainer(k.WClauseContainer):
    def __init__(self, churn):
        super().__init__()
        self.churn, self.clauses = churn, []

    def add_clause(self, clause, weight=k.SPECIAL_WEIGHTS.TOP_WEIGHT):
        self.clauses.append((weight, list(clause)))
        self.churn()


def named(clause, pool, aux):
    """The clause's literals as names; auxiliaries (whose numbers come from a
    process-wide counter) are renamed in order of first appearance."""
    names = []
    for lit in clause:
        name = pool.decode_literal(abs(lit)).name
        if name.startswith("aux_"):
            name = aux.setdefault(name, f"aux#{len(aux)}")
        names.append(name if lit > 0 else "~" + name)
    return names


def run(weighted, churn_in):
    """Adds the model once with churning callbacks (the container always, and
    the transformer or the generator when named) and once plainly; returns both
    clause lists with their literals turned into names."""
    results = []
    for churning in (True, False):
        refs = {"pool": m.DimacsVariablePool()}
        churn = Churn(refs) if churning else (lambda: None)
        container = (ChurningWContainer if weighted else ChurningContainer)(churn)
        refs["container"] = container

        def transformer(expression):
            if churn_in == "transformer":
                churn()
            return m.to_cnf(expression, generator)

        def generator():
            if churn_in == "generator":
                churn()
            return refs["pool"].new_aux()

        pool = refs["pool"]
        if weighted:
            m.add_to_weighted_container(OBJECTIVE, CONSTRAINT, transformer, refs["container"], refs["pool"])
        else:
            m.add_to_container(CONSTRAINT, transformer, refs["container"], refs["pool"])
        refs.pop("pool")
        gc.collect()
        aux = {}
        if weighted:
            results.append([(str(w), named(c, pool, aux)) for w, c in container.clauses])
        else:
            results.append([named(c, pool, aux) for c in container.clauses])
    return results


@pytest.mark.parametrize("weighted", [False, True])
@pytest.mark.parametrize("churn_in", ["container", "transformer", "generator"])
def test_callbacks_that_grow_the_pool_and_drop_references(weighted, churn_in):
    churned, plain = run(weighted, churn_in)
    assert churned and churned == plain
