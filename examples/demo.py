"""Korvanel in a few steps: SAT and MaxSAT solving with native plug-ins from Python.

Run with KORVANEL_PLUGINS_PATH naming the folder that holds the solver plug-ins
(scripts/demo.sh sets it up). Output files go to the folder given as the first
argument, or else to a temporary folder that is removed at the end.
"""
import itertools
import os
import pathlib
import signal
import sys
import tempfile
import threading
import time

import _korvanel_ext as k


def pigeonhole(pigeons):
    """Every pigeon in one of pigeons - 1 holes, no two in the same hole: unsatisfiable."""
    holes = pigeons - 1

    def var(p, h):
        return p * holes + h + 1

    formula = k.CnfFormula()
    for p in range(pigeons):
        formula.add_clause([var(p, h) for h in range(holes)])
    for h in range(holes):
        for p, q in itertools.combinations(range(pigeons), 2):
            formula.add_clause([-var(p, h), -var(q, h)])
    return formula


def meeting_schedule():
    """Four meetings, two rooms; clashing meetings need different rooms; wishes have weights.

    Variable m + 1 true means meeting m takes room A, false room B.
    """
    formula = k.WcnfFormula()
    for a, b in [(0, 1), (1, 2), (2, 3), (3, 0)]:
        formula.add_clause([a + 1, b + 1])  # hard: not both in room B
        formula.add_clause([-(a + 1), -(b + 1)])  # hard: not both in room A
    for weight, wish in [(5, [1]), (3, [2]), (2, [-3]), (4, [4])]:
        formula.add_clause(wish, weight)
    return formula


def solve_interrupted(solver, after):
    """Sends the process a SIGINT (Ctrl-C) after `after` seconds, during the solve."""
    threading.Timer(after, os.kill, (os.getpid(), signal.SIGINT)).start()
    start = time.monotonic()
    try:
        solver.solve()
        return "not interrupted"
    except KeyboardInterrupt as error:
        return f"KeyboardInterrupt('{error}') after {time.monotonic() - start:.1f} s"


def main():
    if not os.environ.get("KORVANEL_PLUGINS_PATH"):
        sys.exit("Set KORVANEL_PLUGINS_PATH to the folder of the solver plug-ins (see scripts/demo.sh).")
    if len(sys.argv) > 1:
        out_dir = pathlib.Path(sys.argv[1])
        out_dir.mkdir(parents=True, exist_ok=True)
        run(out_dir, kept=True)
    else:
        with tempfile.TemporaryDirectory(prefix="korvanel-demo-") as scratch:
            run(pathlib.Path(scratch), kept=False)


def run(out_dir, kept):
    print(f"Plug-ins found by name from KORVANEL_PLUGINS_PATH={os.environ['KORVANEL_PLUGINS_PATH']}")

    # SAT: a pigeonhole instance written gzip-compressed and read back.
    php_file = out_dir / "pigeonhole-8.cnf.gz"
    k.write_cnf(pigeonhole(8), php_file, k.CompressionFormat.GZIP)
    sat = k.SatSolver.from_name("cadical")
    k.load_cnf(php_file, sat)
    start = time.monotonic()
    answer = sat.solve()
    print(f"SAT   {php_file.name}: {sat.max_var()} variables, {sat.num_clauses()} clauses -> "
          f"{'satisfiable' if answer else 'unsatisfiable'} ({time.monotonic() - start:.2f} s, lock released)")
    small = k.SatSolver.from_name("cadical")
    small.add_clauses([[1, 2], [-1, 2], [-2, 3]])
    print(f"SAT   3 small clauses -> {small.solve()}, model {small.model()}")

    # MaxSAT: a small weighted instance.
    schedule = meeting_schedule()
    maxsat = k.MaxSatSolver.from_name("linear_maxsat")
    for clause in schedule.hard_clauses():
        maxsat.add_clause(clause)
    for weight, clause in schedule.soft_clauses():
        maxsat.add_clause(clause, weight)
    answer = maxsat.solve()
    print(f"MaxSAT meeting rooms: {answer.name}, cost {maxsat.cost()} of {maxsat.total_weight()}, "
          f"model {maxsat.model()} (checked cost {schedule.cost(maxsat.model())})")

    # The formulas written back in two compressions each.
    written = []
    for compression in (k.CompressionFormat.XZ, k.CompressionFormat.ZSTD):
        suffix = compression.name.lower()
        k.write_cnf(pigeonhole(8), out_dir / f"pigeonhole-8.cnf.{suffix}", compression)
        k.write_wcnf(schedule, out_dir / f"rooms.wcnf.{suffix}", compression)
        written += [f"pigeonhole-8.cnf.{suffix}", f"rooms.wcnf.{suffix}"]
    print(f"Files in {out_dir}{'' if kept else ' (removed at the end)'}: {', '.join(written)}")

    # Ctrl-C during a long solve interrupts the native solver cleanly (the
    # demo presses it itself, one second into each solve).
    long_sat = k.SatSolver.from_name("cadical")
    long_sat.add_clauses(pigeonhole(13).clauses())
    print(f"Ctrl-C 1 s into a long SAT solve: {solve_interrupted(long_sat, 1.0)}")
    long_maxsat = k.MaxSatSolver.from_name("linear_maxsat")
    long_maxsat.add_clauses(pigeonhole(13).clauses())
    print(f"Ctrl-C 1 s into a long MaxSAT solve: {solve_interrupted(long_maxsat, 1.0)}")
    print(f"The solvers stay usable: {small.solve()}, {maxsat.solve().name}")


if __name__ == "__main__":
    main()
