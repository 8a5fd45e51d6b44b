"""Generators of small SAT and MaxSAT instances with known answers."""
import itertools


def pigeonhole(pigeons):
    """Clauses saying that `pigeons` pigeons sit in `pigeons - 1` holes, one per hole (unsatisfiable)."""
    holes = pigeons - 1

    def var(p, h):
        return p * holes + h + 1

    clauses = [[var(p, h) for h in range(holes)] for p in range(pigeons)]
    for h in range(holes):
        for p, q in itertools.combinations(range(pigeons), 2):
            clauses.append([-var(p, h), -var(q, h)])
    return clauses


def cycle_vertex_cover(n):
    """Hard edges of a cycle on n vertices, and a soft clause of weight 1 against each vertex.

    The optimum is the size of a smallest vertex cover, ceil(n / 2).
    """
    hard = [[v + 1, (v + 1) % n + 1] for v in range(n)]
    soft = [(1, [-(v + 1)]) for v in range(n)]
    return hard, soft, (n + 1) // 2


def weighted_pigeons(weights):
    """len(weights) pigeons for len(weights) - 1 holes; placing pigeon p earns weights[p].

    The optimum leaves out the cheapest pigeon: min(weights).
    """
    pigeons, holes = len(weights), len(weights) - 1

    def var(p, h):
        return p * holes + h + 1

    hard = []
    for h in range(holes):
        for p, q in itertools.combinations(range(pigeons), 2):
            hard.append([-var(p, h), -var(q, h)])
    soft = [(weights[p], [var(p, h) for h in range(holes)]) for p in range(pigeons)]
    return hard, soft, min(weights)


def brute_force_optimum(num_vars, hard, soft):
    """The least cost of the soft clauses over the assignments that satisfy the hard ones, or None."""
    best = None
    for bits in itertools.product((False, True), repeat=num_vars):
        def satisfied(clause):
            return any((lit > 0) == bits[abs(lit) - 1] for lit in clause)

        if all(satisfied(c) for c in hard):
            cost = sum(w for w, c in soft if not satisfied(c))
            best = cost if best is None else min(best, cost)
    return best
