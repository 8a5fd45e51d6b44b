"""Writes of a small existing file from Python.

Microseconds per `write_cnf` of a three-clause formula over an existing file, best and median of the rounds,
each round of --writes writes (2,000 by default). The file is the writer's own, in a folder it may write, so
each write takes the rename path. The digest covers the bytes written, so that two builds can be compared for
equal output.

    .venv/bin/python bench/python/small_file_writes.py [--rounds 5] [--writes 2000]
"""
import argparse
import hashlib
import os
import statistics
import tempfile
import time

import _korvanel_ext as k


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--writes", type=int, default=2000)
    args = parser.parse_args()
    formula = k.CnfFormula()
    formula.add_clauses([[1, -2], [2, 3], [-1, -3]])
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "small.cnf")
        k.write_cnf(formula, path)
        times = []
        for _ in range(args.rounds):
            start = time.perf_counter()
            for _ in range(args.writes):
                k.write_cnf(formula, path)
            times.append((time.perf_counter() - start) / args.writes * 1e6)
        with open(path, "rb") as written:
            digest = hashlib.sha256(written.read()).hexdigest()[:16]
    print(f"{args.writes} writes of a small existing file: microseconds per write_cnf, best and median of the rounds")
    print()
    print("| best | median |")
    print("|-----:|-------:|")
    print(f"| {min(times):.1f} | {statistics.median(times):.1f} |")
    print()
    print(f"digest: {digest}")


if __name__ == "__main__":
    main()
