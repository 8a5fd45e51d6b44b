"""Times x1 + ... + xn <= k through the modelling layer, beside the native
encoder and PySAT's totalizer, in one run.

For each bound the constraint is built with the operators of `modelling` and
converted by add_to_container(constraint, to_cnf, CnfFormula(),
DimacsVariablePool()); the two-step form add_to_container(to_cnf(constraint),
...) is timed too. Beside them:

- the native encoder (PbEncoder::encode_weighted into a CnfFormula) for the
  same constraint, from the executable bench_comparison_encoding of a build
  with -DKORVANEL_BUILD_BENCH=ON (--native PATH; by default the first one
  found below build/ of this repository; skipped when there is none);
- PySAT's CardEnc.atmost(lits, bound=k, encoding=EncType.kmtotalizer), in
  this interpreter when it can import pysat, else in the interpreter given by
  --pysat-python or the environment variable KORVANEL_PYSAT_PYTHON (skipped
  when neither works).

Times are medians of --runs runs; the last column is a SHA-256 of the
clauses of the modelling layer, in order, with the pool's ids.

    python bench/python/encoding_speed.py [--n 1000] [--bounds 100,500] [--runs 5]
"""
import argparse
import hashlib
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

_PYSAT_PEER = """
import json, statistics, sys, time
from pysat.card import CardEnc, EncType
n, bounds, runs = json.loads(sys.argv[1])
rows = {}
for k in bounds:
    seconds = []
    for _ in range(runs):
        start = time.perf_counter()
        cnf = CardEnc.atmost(lits=list(range(1, n + 1)), bound=k, encoding=EncType.kmtotalizer)
        seconds.append(time.perf_counter() - start)
    rows[k] = [statistics.median(seconds), len(cnf.clauses)]
print(json.dumps(rows))
"""


def median_seconds(runs, make, action):
    """The median time of action(*make()), with what make() gives made and
    dropped outside the timing; also the last of those."""
    seconds = []
    made = None
    for _ in range(runs):
        made = make()
        start = time.perf_counter()
        action(*made)
        seconds.append(time.perf_counter() - start)
    return statistics.median(seconds), made


def modelling_rows(n, bounds, runs):
    import _korvanel_ext as k
    from _korvanel_ext.modelling import Bool, DimacsVariablePool, add_to_container, to_cnf

    xs = [Bool(f"x{i}") for i in range(1, n + 1)]
    total = xs[0]
    for x in xs[1:]:
        total = total + x
    rows = {}
    for bound in bounds:
        constraint = total <= bound

        def make():
            return k.CnfFormula(), DimacsVariablePool()

        def streamed(formula, pool):
            add_to_container(constraint, to_cnf, formula, pool)

        def two_steps(formula, pool):
            add_to_container(to_cnf(constraint), lambda e: e, formula, pool)

        seconds, (formula, _) = median_seconds(runs, make, streamed)
        two_step_seconds, _ = median_seconds(runs, make, two_steps)
        digest = hashlib.sha256(json.dumps(formula.clauses()).encode()).hexdigest()[:16]
        rows[bound] = (seconds, two_step_seconds, formula.num_clauses(), digest)
    return rows


def find_native(given):
    if given:
        return given
    root = pathlib.Path(__file__).resolve().parents[2]
    found = sorted(root.glob("build/*/bench/bench_comparison_encoding"))
    return str(found[0]) if found else None


def native_rows(executable, n, bounds, runs):
    if not executable:
        return {}
    rows = {}
    for bound in bounds:
        output = subprocess.run([executable, str(n), str(bound), str(runs)], capture_output=True, text=True,
                                check=True).stdout
        for line in output.splitlines():
            cells = line.split()
            if cells and cells[0] == "native":
                rows[bound] = (float(cells[1]), int(cells[2]))
    return rows


def pysat_rows(interpreter, n, bounds, runs):
    arguments = json.dumps([n, bounds, runs])
    candidates = [sys.executable] + ([interpreter] if interpreter else [])
    for candidate in candidates:
        result = subprocess.run([candidate, "-c", _PYSAT_PEER, arguments], capture_output=True, text=True)
        if result.returncode == 0:
            return {int(k): tuple(v) for k, v in json.loads(result.stdout).items()}, candidate
    return {}, None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--n", type=int, default=1000, help="number of variables (default 1000)")
    parser.add_argument("--bounds", default="100,500", help="comma-separated bounds k (default 100,500)")
    parser.add_argument("--runs", type=int, default=5, help="runs per timing, the median is shown (default 5)")
    parser.add_argument("--native", help="path of bench_comparison_encoding")
    parser.add_argument("--pysat-python", default=os.environ.get("KORVANEL_PYSAT_PYTHON"),
                        help="interpreter that can import pysat (default: $KORVANEL_PYSAT_PYTHON)")
    args = parser.parse_args()
    bounds = [int(b) for b in args.bounds.split(",")]

    modelling = modelling_rows(args.n, bounds, args.runs)
    native_executable = find_native(args.native)
    native = native_rows(native_executable, args.n, bounds, args.runs)
    peer, peer_interpreter = pysat_rows(args.pysat_python, args.n, bounds, args.runs)
    print(f"native encoder: {native_executable or 'not found, skipped'}")
    print(f"PySAT kmtotalizer: {peer_interpreter or 'pysat not importable, skipped'}")
    print(f"| {'constraint':24} | {'clauses':>8} | {'modelling s':>11} | {'two-step s':>10} | {'native s':>8} "
          f"| {'/native':>7} | {'kmtot clauses':>13} | {'kmtot s':>8} | {'/kmtot':>7} | {'clauses sha256':16} |")
    print(f"|{'-' * 26}|{'-' * 10}|{'-' * 13}|{'-' * 12}|{'-' * 10}|{'-' * 9}|{'-' * 15}|{'-' * 10}|{'-' * 9}"
          f"|{'-' * 18}|")
    for bound in bounds:
        seconds, two_step, clauses, digest = modelling[bound]
        native_text, native_ratio, peer_clauses, peer_text, peer_ratio = "-", "-", "-", "-", "-"
        if bound in native:
            native_text, native_ratio = f"{native[bound][0]:.4f}", f"{seconds / native[bound][0]:.2f}"
        if bound in peer:
            peer_text, peer_ratio = f"{peer[bound][0]:.4f}", f"{seconds / peer[bound][0]:.1f}"
            peer_clauses = str(peer[bound][1])
        print(f"| {f'x1 + ... + x{args.n} <= {bound}':24} | {clauses:8d} | {seconds:11.4f} | {two_step:10.4f} "
              f"| {native_text:>8} | {native_ratio:>7} | {peer_clauses:>13} | {peer_text:>8} | {peer_ratio:>7} "
              f"| {digest:16} |")


if __name__ == "__main__":
    main()
