"""Times x1 + ... + xn <= k through the modelling layer, beside the native
encoder and PySAT's totalizer, on the same machine in one run.

The columns, for each bound k:

- modelling: add_to_container(constraint, to_cnf, formula, pool) in Python,
  the clauses going into a CnfFormula;
- two-step: add_to_container(to_cnf(constraint), lambda e: e, formula, pool),
  the CNF built as expression nodes first;
- native: PbEncoder::encode_weighted over the literals 1..n with weight 1 and
  the bound k into a CnfFormula, from the executable bench_comparison_encoding
  of a build with -DKORVANEL_BUILD_BENCH=ON (--native PATH; by default the
  first one found below build/ of this repository; skipped when there is
  none);
- kmtot: PySAT's CardEnc.atmost(lits, bound=k, encoding=EncType.kmtotalizer),
  in this interpreter when it can import pysat, else in the interpreter given
  by --pysat-python or the environment variable KORVANEL_PYSAT_PYTHON
  (skipped when neither works). It builds its own CNF object.

Like with like: no timing includes building the constraint (or the literal
list), the empty CnfFormula or the pool; the modelling and native timings
both include adding every clause to the CnfFormula. The allocator's state
moves such timings by tens of percent, so every column runs in a fresh
process of its own for each bound: one untimed run, then --runs timed runs,
whose median counts. This repeats for --rounds rounds, the columns taking
turns; a time shown is the median of the rounds' medians, a ratio the median
of the rounds' ratios, with their smallest and largest in brackets.

The last columns are SHA-256 prefixes of the modelling layer's clauses, in
order, with the pool's ids, and of the pool's names by id (aux_<n> counted
from the first auxiliary drawn); the two-step form must give the same.

    python bench/python/encoding_speed.py [--n 1000] [--bounds 100,500] [--runs 15] [--rounds 5]
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys

# Each column is timed by a small program of its own in a fresh process.
_MODELLING = """
import json, statistics, sys, time
import _korvanel_ext as k
from _korvanel_ext.modelling import Bool, DimacsVariablePool, add_to_container, to_cnf
way, n, bound, runs = json.loads(sys.argv[1])
xs = [Bool(f"x{i}") for i in range(1, n + 1)]
total = xs[0]
for x in xs[1:]:
    total = total + x
constraint = total <= bound
seconds = []
for run in range(runs + 1):
    formula, pool = k.CnfFormula(), DimacsVariablePool()
    start = time.perf_counter()
    if way == "modelling":
        add_to_container(constraint, to_cnf, formula, pool)
    else:
        add_to_container(to_cnf(constraint), lambda e: e, formula, pool)
    if run > 0:
        seconds.append(time.perf_counter() - start)

import hashlib, re
from _korvanel_ext.modelling import to_string
names = []
while (literal := pool.decode_literal(len(names) + 1)) is not None:
    names.append(to_string(literal))
# Auxiliaries counted from the first one of the run.
first = min(int(m) for name in names for m in re.findall(r"aux_(\\d+)", name))
names = [re.sub(r"aux_(\\d+)", lambda m: f"aux_{int(m.group(1)) - first}", name) for name in names]
digest = lambda value: hashlib.sha256(json.dumps(value).encode()).hexdigest()[:16]
print(json.dumps({"seconds": statistics.median(seconds), "clauses": formula.num_clauses(),
                  "digest": digest(formula.clauses()), "names": digest(names)}))
"""

_PYSAT_PEER = """
import json, statistics, sys, time
from pysat.card import CardEnc, EncType
n, k, runs = json.loads(sys.argv[1])
seconds = []
for run in range(runs + 1):
    start = time.perf_counter()
    cnf = CardEnc.atmost(lits=list(range(1, n + 1)), bound=k, encoding=EncType.kmtotalizer)
    if run > 0:
        seconds.append(time.perf_counter() - start)
print(json.dumps({"seconds": statistics.median(seconds), "clauses": len(cnf.clauses)}))
"""


def run_modelling(way, n, bound, runs):
    output = subprocess.run([sys.executable, "-c", _MODELLING, json.dumps([way, n, bound, runs])],
                            capture_output=True, text=True, check=True).stdout
    return json.loads(output)


def find_native(given):
    if given:
        return given
    root = pathlib.Path(__file__).resolve().parents[2]
    found = sorted(root.glob("build/*/bench/bench_comparison_encoding"))
    return str(found[0]) if found else None


def run_native(executable, n, bound, runs):
    output = subprocess.run([executable, str(n), str(bound), str(runs), "1", "native"], capture_output=True,
                            text=True, check=True).stdout
    cells = next(line.split() for line in output.splitlines() if line.startswith("native "))
    return {"seconds": float(cells[1]), "clauses": int(cells[2])}


def pysat_interpreter(given):
    for candidate in [sys.executable] + ([given] if given else []):
        if subprocess.run([candidate, "-c", "import pysat.card"], capture_output=True).returncode == 0:
            return candidate
    return None


def run_pysat(interpreter, n, bound, runs):
    output = subprocess.run([interpreter, "-c", _PYSAT_PEER, json.dumps([n, bound, runs])], capture_output=True,
                            text=True, check=True).stdout
    return json.loads(output)


def ratio_text(numerators, denominators):
    ratios = [a / b for a, b in zip(numerators, denominators)]
    return f"{statistics.median(ratios):.2f} [{min(ratios):.2f}-{max(ratios):.2f}]"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--n", type=int, default=1000, help="number of variables (default 1000)")
    parser.add_argument("--bounds", default="100,500", help="comma-separated bounds k (default 100,500)")
    parser.add_argument("--runs", type=int, default=15, help="timed runs per process, the median counts (default 15)")
    parser.add_argument("--rounds", type=int, default=5, help="rounds of fresh processes (default 5)")
    parser.add_argument("--native", help="path of bench_comparison_encoding")
    parser.add_argument("--pysat-python", default=os.environ.get("KORVANEL_PYSAT_PYTHON"),
                        help="interpreter that can import pysat (default: $KORVANEL_PYSAT_PYTHON)")
    args = parser.parse_args()
    bounds = [int(b) for b in args.bounds.split(",")]
    native_executable = find_native(args.native)
    peer_interpreter = pysat_interpreter(args.pysat_python)
    print(f"native encoder: {native_executable or 'not found, skipped'}")
    print(f"PySAT kmtotalizer: {peer_interpreter or 'pysat not importable, skipped'}")
    print(f"{args.rounds} rounds of fresh processes, each 1 untimed and {args.runs} timed runs; seconds are medians")
    print(f"| {'constraint':24} | {'clauses':>8} | {'modelling s':>11} | {'two-step s':>10} | {'native s':>8} "
          f"| {'/native':>16} | {'kmtot clauses':>13} | {'kmtot s':>8} | {'/kmtot':>16} | {'clauses sha256':16} "
          f"| {'names sha256':16} |")
    print(f"|{'-' * 26}|{'-' * 10}|{'-' * 13}|{'-' * 12}|{'-' * 10}|{'-' * 18}|{'-' * 15}|{'-' * 10}|{'-' * 18}"
          f"|{'-' * 18}|{'-' * 18}|")
    for bound in bounds:
        rows = {"modelling": [], "two-step": [], "native": [], "kmtot": []}
        for _ in range(args.rounds):
            rows["modelling"].append(run_modelling("modelling", args.n, bound, args.runs))
            rows["two-step"].append(run_modelling("two-step", args.n, bound, args.runs))
            if native_executable:
                rows["native"].append(run_native(native_executable, args.n, bound, args.runs))
            if peer_interpreter:
                rows["kmtot"].append(run_pysat(peer_interpreter, args.n, bound, args.runs))
        seconds = {way: [row["seconds"] for row in found] for way, found in rows.items()}
        first = rows["modelling"][0]
        if any((row["digest"], row["names"]) != (first["digest"], first["names"])
               for row in rows["modelling"] + rows["two-step"]):
            print(f"x1 + ... + x{args.n} <= {bound}: the clauses or names differ between runs or forms")
        native_text, native_ratio, peer_clauses, peer_text, peer_ratio = "-", "-", "-", "-", "-"
        if seconds["native"]:
            native_text = f"{statistics.median(seconds['native']):.4f}"
            native_ratio = ratio_text(seconds["modelling"], seconds["native"])
        if seconds["kmtot"]:
            peer_text = f"{statistics.median(seconds['kmtot']):.4f}"
            peer_ratio = ratio_text(seconds["modelling"], seconds["kmtot"])
            peer_clauses = str(rows["kmtot"][0]["clauses"])
        print(f"| {f'x1 + ... + x{args.n} <= {bound}':24} | {first['clauses']:8d} "
              f"| {statistics.median(seconds['modelling']):11.4f} | {statistics.median(seconds['two-step']):10.4f} "
              f"| {native_text:>8} | {native_ratio:>16} | {peer_clauses:>13} | {peer_text:>8} | {peer_ratio:>16} "
              f"| {first['digest']:16} | {first['names']:16} |")


if __name__ == "__main__":
    main()
