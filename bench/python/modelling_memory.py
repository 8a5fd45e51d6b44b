"""Peak memory per clause of comparisons fed through the modelling layer.

Each row runs in a process of its own: the constraint is built with the
operators of `modelling`, then add_to_container(constraint, to_cnf,
CnfFormula(), DimacsVariablePool()) converts it (with --two-step:
add_to_container(to_cnf(constraint), lambda e: e, ...), which holds the whole
CNF as expression nodes; the peak after to_cnf is shown too). The row shows
the clauses produced, the peak resident memory of the whole process
(ru_maxrss), that peak divided by the clauses, and the seconds of the build
and of the conversion. With --checksum each row also prints a SHA-256 of the
clauses in order (as DIMACS, with the pool's ids) and of the pool's names for
ids 1..max_var, so two builds can be compared. --limit-gib caps the address
space of each row (RLIMIT_AS): a row that runs out of memory reports
MemoryError.

    python bench/python/modelling_memory.py [--checksum] [--two-step] [--limit-gib G] [--rows weighted-2000,...]
"""
import argparse
import hashlib
import os
import random
import resource
import subprocess
import sys
import tempfile
import time

ROWS = {
    "weighted-2000": ("weighted", 2000),
    "weighted-5000": ("weighted", 5000),
    "weighted-3000": ("weighted", 3000),
    "weighted-10000": ("weighted", 10000),
    "weighted-20000": ("weighted", 20000),
    "weighted-40000": ("weighted", 40000),
    "cardinality-100000": ("cardinality", 100000),
    "cardinality-1000000": ("cardinality", 1000000),
}
DEFAULT_ROWS = "weighted-2000,weighted-5000,cardinality-100000,cardinality-1000000"


def build(kind, n):
    """weighted: w1*x1 + ... + wn*xn <= sum/4 with weights 1..100 drawn from
    Random(42); cardinality: x1 + ... + xn <= 5."""
    from _korvanel_ext.modelling import Bool

    xs = [Bool(f"x{i}") for i in range(1, n + 1)]
    if kind == "cardinality":
        total = xs[0]
        for x in xs[1:]:
            total = total + x
        return total <= 5
    rng = random.Random(42)
    weights = [rng.randint(1, 100) for _ in range(n)]
    total = weights[0] * xs[0]
    for w, x in zip(weights[1:], xs[1:]):
        total = total + w * x
    return total <= sum(weights) // 4


def checksums(formula, pool):
    """SHA-256 of the clauses as DIMACS and of the names of ids 1..max_var."""
    import _korvanel_ext as k

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "clauses.cnf")
        k.write_cnf(formula, path)
        clauses = hashlib.sha256()
        with open(path, "rb") as stream:
            for block in iter(lambda: stream.read(1 << 20), b""):
                clauses.update(block)
    names = hashlib.sha256()
    for variable in range(1, formula.max_var() + 1):
        literal = pool.decode_literal(variable)
        names.update(b"-" if literal is None else literal.name.encode())
        names.update(b"\n")
    return clauses.hexdigest()[:16], names.hexdigest()[:16]


def peak_bytes():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def run_row(name, with_checksum, two_step):
    import _korvanel_ext as k
    from _korvanel_ext.modelling import DimacsVariablePool, add_to_container, to_cnf

    kind, n = ROWS[name]
    start = time.perf_counter()
    constraint = build(kind, n)
    built = time.perf_counter() - start
    formula, pool = k.CnfFormula(), DimacsVariablePool()
    start = time.perf_counter()
    try:
        if two_step:
            cnf = to_cnf(constraint)
            after_to_cnf = f"{peak_bytes() / 2**20:.0f}"
            add_to_container(cnf, lambda e: e, formula, pool)
        else:
            after_to_cnf = "-"
            add_to_container(constraint, to_cnf, formula, pool)
    except MemoryError:
        print(f"| {name:20} | MemoryError after {time.perf_counter() - start:.1f} s, "
              f"peak {peak_bytes() / 2**20:.0f} MiB", flush=True)
        return
    converted = time.perf_counter() - start
    peak = peak_bytes()
    clauses = formula.num_clauses()
    sums = checksums(formula, pool) if with_checksum else ("-", "-")
    print(f"| {name:20} | {clauses:10d} | {peak / 2**20:9.0f} | {peak / max(clauses, 1):8.0f} | {after_to_cnf:>9} "
          f"| {built:7.2f} | {converted:9.2f} | {sums[0]:16} | {sums[1]:16} |", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rows", default=DEFAULT_ROWS, help="comma-separated rows, of: " + ", ".join(ROWS))
    parser.add_argument("--checksum", action="store_true", help="also print checksums of clauses and names")
    parser.add_argument("--two-step", action="store_true", help="to_cnf first, then add_to_container of its result")
    parser.add_argument("--limit-gib", type=float, help="address-space limit of each row, in GiB")
    parser.add_argument("--row", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.row:
        if args.limit_gib:
            limit = int(args.limit_gib * 2**30)
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        run_row(args.row, args.checksum, args.two_step)
        return
    print(f"| {'row':20} | {'clauses':>10} | {'peak MiB':>9} | {'B/clause':>8} | {'to_cnf MiB':>9} | {'build s':>7} "
          f"| {'convert s':>9} | {'clauses sha256':16} | {'names sha256':16} |")
    print(f"|{'-' * 22}|{'-' * 12}|{'-' * 11}|{'-' * 10}|{'-' * 11}|{'-' * 9}|{'-' * 11}|{'-' * 18}|{'-' * 18}|",
          flush=True)
    for name in args.rows.split(","):
        options = [flag for flag, on in (("--checksum", args.checksum), ("--two-step", args.two_step)) if on]
        if args.limit_gib:
            options += ["--limit-gib", str(args.limit_gib)]
        command = [sys.executable, __file__, "--row", name] + options
        result = subprocess.run(command, stdout=sys.stdout, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            reason = result.stderr.strip().splitlines()[-1] if result.stderr.strip() else f"exit {result.returncode}"
            print(f"| {name:20} | failed: {reason}", flush=True)


if __name__ == "__main__":
    main()
