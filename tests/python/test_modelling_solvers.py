"""Expressions added to native solver plug-ins (each run in a fresh interpreter: plug-in registries are global)."""
import pathlib
import subprocess
import sys

DEMO = pathlib.Path(__file__).resolve().parents[2] / "examples" / "modelling_demo.py"


def test_sat_solver_receives_clauses_that_agree_with_evaluate(run_python, good):
    result = run_python(
        """
        from modelling_support import assignments, random_expressions
        m = k.modelling
        disagreements, solved = [], 0
        for expression in random_expressions(30, seed=11):
            solver = k.SatSolver.dynamic_load(V["path"])
            pool = m.DimacsVariablePool()
            m.add_to_container(expression, m.to_cnf, solver, pool)
            for assignment in assignments("abcd"):
                assumptions = [pool.get_variable(n) * (1 if v else -1) for n, v in assignment.items()]
                answer = solver.solve(assumptions)
                solved += 1
                if answer != m.evaluate(expression, assignment):
                    disagreements.append(m.to_string(expression))
                elif answer:
                    model = set(solver.model())
                    decoded = {pool.decode_literal(abs(l)).name: l > 0 for l in model
                               if pool.decode_literal(abs(l)) is not None}
                    assert all(decoded[n] == v for n, v in assignment.items())
        out(disagreements=disagreements, solved=solved)
        """,
        path=str(good / "fixture_cadical.so"),
    )
    assert result == {"disagreements": [], "solved": 30 * 16}


def test_maxsat_solver_finds_the_objective_optimum(run_python, good):
    result = run_python(
        """
        import itertools
        m = k.modelling
        x = [m.Bool(f"x{i}") for i in range(6)]
        objective = 3 * x[0] + 2 * x[1] - 4 * x[2] + 5 * (x[3] & x[4]) - (x[5] | x[0]) + 2
        subject_to = (sum(x) <= 3) & m.If(x[0], x[2]) & (x[1] | x[4])
        results = []
        for container in ("formula", "solver"):
            pool = m.DimacsVariablePool()
            target = k.WcnfFormula() if container == "formula" else k.MaxSatSolver.dynamic_load(V["path"])
            constant = m.add_to_weighted_container(objective, subject_to, m.to_cnf, target, pool)
            solver = target
            if container == "formula":
                solver = k.MaxSatSolver.dynamic_load(V["path"])
                solver.add_clauses(target.hard_clauses())
                for weight, clause in target.soft_clauses():
                    solver.add_clause(clause, weight)
            answer = solver.solve()
            model = set(solver.model())
            values = {v.name: pool.get_variable(v.name) in model for v in x}
            results.append([answer.name, constant + solver.total_weight() - solver.cost(),
                            m.evaluate(objective, values), m.evaluate(subject_to, values)])
        best = max(m.evaluate(objective, dict(zip([v.name for v in x], bits)))
                   for bits in itertools.product([False, True], repeat=6)
                   if m.evaluate(subject_to, dict(zip([v.name for v in x], bits))))
        out(results=results, best=best)
        """,
        path=str(good / "fixture_linear_maxsat.so"),
    )
    best = result["best"]
    assert result["results"] == [["OPTIMAL", best, best, True], ["OPTIMAL", best, best, True]]


def test_modelling_demo(plugin_env, good):
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(good)
    completed = subprocess.run([sys.executable, str(DEMO)], env=plugin_env, capture_output=True, text=True,
                               timeout=120)
    assert completed.returncode == 0, completed.stderr
    lines = completed.stdout.splitlines()
    assert lines[0].startswith("8 queens (") and len(lines) == 10
    board = [line.split() for line in lines[1:9]]
    queens = [(r, c) for r, row in enumerate(board) for c, cell in enumerate(row) if cell == "Q"]
    assert sorted(r for r, _ in queens) == list(range(8)) and sorted(c for _, c in queens) == list(range(8))
    assert len({r - c for r, c in queens}) == 8 and len({r + c for r, c in queens}) == 8
    assert not {(0, 0), (0, 7), (7, 0), (7, 7)} & set(queens)
    assert lines[9].startswith("Projects: OPTIMAL,") and lines[9].endswith("= 8 (checked 8)")
