"""Helpers of the modelling tests: random expressions and brute-force checks."""
import itertools
import random

import _korvanel_ext as k

m = k.modelling


class Nodeless(m.Bool):
    """Made by m.Bool.__new__(Nodeless), the allocation-only overload: holds no node."""


class ListContainer(k.ClauseContainer):
    """A clause container implemented in Python."""

    def __init__(self):
        super().__init__()
        self.received = []

    def add_clause(self, clause):
        self.received.append(list(clause))


class ListWContainer(k.WClauseContainer):
    """A weighted clause container implemented in Python."""

    def __init__(self):
        super().__init__()
        self.received = []

    def add_clause(self, clause, weight=k.SPECIAL_WEIGHTS.TOP_WEIGHT):
        self.received.append((list(clause), weight))


def satisfiable(clauses, units=()):
    """Whether the clauses hold together with the unit literals (DPLL with unit propagation)."""
    clauses = [list(c) for c in clauses] + [[u] for u in units]
    stack = [({}, clauses)]
    while stack:
        assignment, pending = stack.pop()
        assignment = dict(assignment)
        while True:
            simplified, unit, conflict = [], None, False
            for clause in pending:
                if any(assignment.get(abs(l)) == (l > 0) for l in clause):
                    continue
                rest = [l for l in clause if abs(l) not in assignment]
                if not rest:
                    conflict = True
                    break
                if len(rest) == 1 and unit is None:
                    unit = rest[0]
                simplified.append(rest)
            if conflict or unit is None:
                break
            assignment[abs(unit)] = unit > 0
            pending = simplified
        if conflict:
            continue
        if not simplified:
            return True
        var = abs(simplified[0][0])
        for value in (False, True):
            stack.append(({**assignment, var: value}, simplified))
    return False


def assignments(names):
    for values in itertools.product((False, True), repeat=len(names)):
        yield dict(zip(names, values))


def units(pool, assignment):
    return [pool.get_variable(n) if v else -pool.get_variable(n) for n, v in assignment.items()]


def random_expression(rng, names, depth, comparisons=True):
    """A random Boolean expression without XOR over the given variable names."""
    if depth == 0 or rng.random() < 0.2:
        return m.Bool(rng.choice(names))
    kind = rng.randrange(7 if comparisons else 6)
    if kind == 0:
        return ~random_expression(rng, names, depth - 1, comparisons)
    if kind == 6:
        terms = [rng.choice([-3, -2, -1, 1, 2, 3]) * m.Bool(rng.choice(names)) for _ in range(rng.randint(1, 3))]
        total = sum(terms[1:], terms[0])
        compare = rng.choice([lambda a, b: a < b, lambda a, b: a <= b, lambda a, b: a == b,
                              lambda a, b: a >= b, lambda a, b: a > b])
        return compare(total, rng.randint(-3, 3))
    lhs = random_expression(rng, names, depth - 1, comparisons)
    rhs = random_expression(rng, names, depth - 1, comparisons)
    return [None, m.And, m.Or, m.If, m.Iff, m.And][kind](lhs, rhs)


def random_expressions(count, names="abcd", depth=3, seed=7):
    rng = random.Random(seed)
    return [random_expression(rng, list(names), depth) for _ in range(count)]
