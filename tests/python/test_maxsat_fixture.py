"""The MaxSAT solver fixture against brute force and against instances of known optimum."""
import random

import pytest

from instances import brute_force_optimum, pigeonhole

_SOLVE = """
def solve(hard, soft, num_vars=0, assumptions=()):
    solver = k.MaxSatSolver.dynamic_load(V["path"])
    solver.set_minimum_var(num_vars)
    solver.add_clauses(hard)
    for weight, clause in soft:
        solver.add_clause(clause, weight)
    answer = solver.solve(list(assumptions))
    if answer == k.OPTIMAL:
        model = solver.model()
        assert solver.benefit() == solver.total_weight() - solver.cost()
        return [answer.name, solver.cost(), model]
    return [answer.name, None, None]
"""


def random_instance(seed):
    rng = random.Random(seed)
    num_vars = rng.randint(1, 7)

    def clause(length):
        return [rng.choice((1, -1)) * rng.randint(1, num_vars) for _ in range(length)]

    hard = [clause(rng.randint(1, 3)) for _ in range(rng.randint(0, 10))]
    soft = [(rng.choice((0, 1, 2, 5, 2**40)), clause(rng.randint(0, 3))) for _ in range(rng.randint(1, 10))]
    return num_vars, hard, soft


def test_optimum_equals_brute_force(run_python, good):
    instances = [random_instance(seed) for seed in range(60)]
    result = run_python(
        _SOLVE + """
out(answers=[solve(hard, soft, n) for n, hard, soft in V["instances"]])
""",
        path=str(good / "fixture_linear_maxsat.so"),
        instances=instances,
    )
    for (num_vars, hard, soft), (answer, cost, model) in zip(instances, result["answers"]):
        best = brute_force_optimum(num_vars, hard, soft)
        if best is None:
            assert answer == "UNSATISFIABLE"
            continue
        assert (answer, cost) == ("OPTIMAL", best)
        true = set(model)
        assert all(any(lit in true for lit in c) for c in hard)
        assert sum(w for w, c in soft if not any(lit in true for lit in c)) == best


@pytest.mark.parametrize("family, size", [("cycle", 9), ("cycle", 30), ("pigeons", 5), ("pigeons", 7)])
def test_known_optima(run_python, good, family, size):
    result = run_python(
        _SOLVE + """
import instances
if V["family"] == "cycle":
    hard, soft, optimum = instances.cycle_vertex_cover(V["size"])
else:
    hard, soft, optimum = instances.weighted_pigeons([3 + (7 * p) % 11 for p in range(V["size"])])
out(answer=solve(hard, soft)[:2], optimum=optimum)
""",
        path=str(good / "fixture_linear_maxsat.so"),
        family=family,
        size=size,
    )
    assert result["answer"] == ["OPTIMAL", result["optimum"]]


def test_assumptions_and_unsatisfiable_hard_clauses(run_python, good):
    result = run_python(
        _SOLVE + """
out(assumed=solve([[1, 2]], [(4, [-1]), (1, [-2])], assumptions=[1])[:2],
    unsat=solve([[1], [-1]], [(1, [2])])[0],
    unsat_assumed=solve([[1, 2]], [], assumptions=[-1, -2])[0])
""",
        path=str(good / "fixture_linear_maxsat.so"),
    )
    assert result == {"assumed": ["OPTIMAL", 4], "unsat": "UNSATISFIABLE", "unsat_assumed": "UNSATISFIABLE"}


def test_budget_ends_a_hard_solve(run_python, good):
    result = run_python(
        """
from instances import pigeonhole
import time
solver = k.MaxSatSolver.dynamic_load(V["path"])
solver.add_clauses(pigeonhole(12))
solver.add_clause([1], 1)
start = time.monotonic()
answers = [solver.solve(budget=k.SolvingBudget(num_conflicts=50)).name,
           solver.solve(budget=k.SolvingBudget(cpu_time_seconds=1)).name]
out(answers=answers, seconds=time.monotonic() - start, hard=solver.num_clauses()[k.TOP_WEIGHT])
""",
        path=str(good / "fixture_linear_maxsat.so"),
    )
    assert result["answers"] == ["UNKNOWN", "UNKNOWN"]
    assert result["seconds"] < 20
    assert result["hard"] == len(pigeonhole(12))
