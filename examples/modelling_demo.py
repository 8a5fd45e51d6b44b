"""Modelling with expressions: n-queens on a SAT solver and a small MaxSAT optimisation.

Run with KORVANEL_PLUGINS_PATH naming the folder that holds the solver plug-ins
(the CaDiCaL and linear MaxSAT fixtures; scripts/demo.sh sets it up).
"""
import os
import sys

import _korvanel_ext as k
from _korvanel_ext.modelling import Bool, DimacsVariablePool, add_to_container, add_to_weighted_container
from _korvanel_ext.modelling import evaluate, parse, to_cnf


def queens(n):
    """n queens on an n x n board, no two attacking each other, none in a corner."""
    q = [[Bool(f"q_{r}_{c}") for c in range(n)] for r in range(n)]
    rules = []
    for i in range(n):
        rules.append(sum(q[i]) == 1)  # one queen per row
        rules.append(sum(q[r][i] for r in range(n)) == 1)  # one per column
    for s in range(-n + 2, n - 1):  # at most one per diagonal
        rules.append(sum(q[r][r - s] for r in range(n) if 0 <= r - s < n) <= 1)
        rules.append(sum(q[r][n - 1 - r + s] for r in range(n) if 0 <= n - 1 - r + s < n) <= 1)
    # A constraint written as text: no queen in a corner.
    last = n - 1
    rules.append(parse(f"~q_0_0 & ~q_0_{last} & ~q_{last}_0 & ~q_{last}_{last}"))
    model = rules[0]
    for rule in rules[1:]:
        model = model & rule
    return model


def solve_queens(n):
    solver = k.SatSolver.from_name("cadical")
    pool = DimacsVariablePool()
    add_to_container(queens(n), to_cnf, solver, pool)
    if not solver.solve():
        print(f"{n} queens: no placement")
        return
    placed = [pool.decode_literal(lit).name for lit in solver.model() if lit > 0 and pool.decode_literal(lit)]
    queens_at = sorted(tuple(map(int, name.split("_")[1:])) for name in placed if name.startswith("q_"))
    print(f"{n} queens ({solver.num_clauses()} clauses, {solver.max_var()} variables): {queens_at}")
    for r in range(n):
        print("  " + " ".join("Q" if (r, c) in queens_at else "." for c in range(n)))


def plan_projects():
    """Pick projects of the greatest value within a budget; two of them overlap and lose value together."""
    value = {"web": 5, "app": 4, "api": 3, "docs": 1}
    cost = {"web": 3, "app": 2, "api": 2, "docs": 1}
    pick = {name: Bool(name) for name in value}
    objective = sum(v * pick[name] for name, v in value.items()) - 2 * (pick["web"] & pick["app"])
    budget = sum(cost[name] * pick[name] for name in cost) <= 5
    subject_to = budget & (pick["api"] | ~pick["docs"])  # docs only with the api

    formula, pool = k.WcnfFormula(), DimacsVariablePool()
    constant = add_to_weighted_container(objective, subject_to, to_cnf, formula, pool)
    solver = k.MaxSatSolver.from_name("linear_maxsat")
    solver.add_clauses(formula.hard_clauses())
    for weight, clause in formula.soft_clauses():
        solver.add_clause(clause, weight)
    answer = solver.solve()
    model = set(solver.model())
    satisfied = sum(weight for weight, clause in formula.soft_clauses() if model & set(clause))
    chosen = {name: pool.get_variable(name) in model for name in pick}
    print(f"Projects: {answer.name}, picked {[n for n, on in chosen.items() if on]}, objective "
          f"{constant} + {satisfied} = {constant + satisfied} (checked {evaluate(objective, chosen)})")


def main():
    if not os.environ.get("KORVANEL_PLUGINS_PATH"):
        sys.exit("Set KORVANEL_PLUGINS_PATH to the folder of the solver plug-ins (see scripts/demo.sh).")
    solve_queens(8)
    plan_projects()


if __name__ == "__main__":
    main()
