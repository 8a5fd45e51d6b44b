"""Times the three models of the native expression benchmark built from Python.

Each model is written with the operators of `modelling`, then fed through
add_to_container(model, to_cnf, CnfFormula(), DimacsVariablePool()). With the
path of the native benchmark executable (bench_expression_conversion from a
build with -DKORVANEL_BUILD_BENCH=ON) as argument, its add_to_container times
are printed beside the Python ones.

    python bench/python/modelling_bench.py [<build>/bench/bench_expression_conversion]

(with the module installed, as scripts/build.sh does into .venv).
"""
import argparse
import hashlib
import json
import random
import re
import subprocess
import time

import _korvanel_ext as k
from _korvanel_ext.modelling import Bool, DimacsVariablePool, add_to_container, to_cnf


def variables(count):
    return [Bool(f"x{i}") for i in range(1, count + 1)]


def random_three_sat(rng):
    """(a) 100,000 random 3-literal clauses over 20,000 variables."""
    xs = variables(20000)

    def literal():
        v = xs[rng.randrange(20000)]
        return ~v if rng.random() < 0.5 else v

    formula = None
    for _ in range(100000):
        clause = literal() | literal() | literal()
        formula = clause if formula is None else formula & clause
    return formula


def cardinality(_rng):
    """(b) x1 + ... + x100000 <= 50000."""
    xs = variables(100000)
    total = xs[0]
    for v in xs[1:]:
        total = total + v
    return total <= 50000


COMPARISONS = [lambda a, b: a < b, lambda a, b: a <= b, lambda a, b: a == b, lambda a, b: a >= b,
               lambda a, b: a > b]


def small_comparisons(rng):
    """(c) 10,000 comparisons of 2 to 5 weighted literals, joined by AND and OR."""
    xs = variables(2000)
    formula = None
    for _ in range(10000):
        n = rng.randint(2, 5)
        total = rng.randint(-4, 4) * xs[rng.randrange(2000)]
        for _ in range(1, n):
            total = total + rng.randint(-4, 4) * xs[rng.randrange(2000)]
        comparison = rng.choice(COMPARISONS)(total, n // 2)
        if formula is None:
            formula = comparison
        else:
            formula = formula & comparison if rng.random() < 0.7 else formula | comparison
    return formula


MODELS = [
    ("(a) 100,000 random 3-literal clauses", random_three_sat),
    ("(b) x1 + ... + x100000 <= 50000", cardinality),
    ("(c) 10,000 small comparisons, AND/OR", small_comparisons),
]


def native_times(executable):
    """add_to_container seconds per model label, from the native benchmark's table."""
    output = subprocess.run([executable], capture_output=True, text=True, check=True).stdout
    times = {}
    for line in output.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) >= 5 and re.match(r"^\([abc]\)", cells[0]):
            times[cells[0]] = float(cells[2])
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("native", nargs="?", help="path of bench_expression_conversion, to print its times beside")
    args = parser.parse_args()
    native = native_times(args.native) if args.native else {}
    rng = random.Random(12345)
    print(f"| {'model':36} | {'build s':>8} | {'add_to_container s':>18} | {'native s':>8} | {'ratio':>5} "
          f"| {'clauses':>8} | {'variables':>9} | {'clauses sha256':16} |")
    print(f"|{'-' * 38}|{'-' * 10}|{'-' * 20}|{'-' * 10}|{'-' * 7}|{'-' * 10}|{'-' * 11}|{'-' * 18}|")
    for label, build in MODELS:
        start = time.perf_counter()
        model = build(rng)
        built = time.perf_counter() - start
        formula, pool = k.CnfFormula(), DimacsVariablePool()
        start = time.perf_counter()
        add_to_container(model, to_cnf, formula, pool)
        added = time.perf_counter() - start
        reference = native.get(label)
        ratio = f"{added / reference:5.2f}" if reference else "    -"
        reference_text = f"{reference:8.3f}" if reference else "       -"
        digest = hashlib.sha256(json.dumps(formula.clauses()).encode()).hexdigest()[:16]
        print(f"| {label:36} | {built:8.3f} | {added:18.3f} | {reference_text} | {ratio} "
              f"| {formula.num_clauses():8d} | {formula.max_var():9d} | {digest:16} |", flush=True)
        del model, formula, pool


if __name__ == "__main__":
    main()
