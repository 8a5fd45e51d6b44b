"""Loads of small files (at most 64 KiB, read on the calling thread) from Python.

Tiny files: microseconds per `load_cnf` of a three-line CNF in every format. Small compressed files that
expand to much text (concatenated streams of comment lines): seconds per load, and how often another Python
thread got to run meanwhile, as ticks of a 1 ms sleep loop (about 1000 per second when the load leaves it the
lock, none when the load holds it). The digest covers the clauses loaded, so that two builds can be compared
for equal behaviour.

    .venv/bin/python bench/python/small_file_loads.py [--rounds 5]
"""
import argparse
import bz2
import gzip
import hashlib
import lzma
import os
import statistics
import tempfile
import threading
import time

import _korvanel_ext as k

_TINY = b"p cnf 3 2\n1 -2 0\n2 3 0\n"
_COMPRESSORS = {
    "plain": lambda text: text,
    "gzip": gzip.compress,
    "bzip2": bz2.compress,
    "xz": lzma.compress,
}


class Ticker:
    """Another Python thread: counts ticks of a 1 ms sleep loop."""

    def __init__(self):
        self.ticks = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run)

    def run(self):
        while not self.stop.is_set():
            self.ticks += 1
            time.sleep(0.001)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


def load(path):
    formula = k.CnfFormula()
    k.load_cnf(path, formula)
    return formula.clauses()


def tiny(folder, rounds, loads):
    print("Tiny file (3 lines): microseconds per load_cnf, best and median of the rounds")
    print()
    print("| format | best | median |")
    print("|--------|-----:|-------:|")
    digest = hashlib.sha256()
    for name, compress in _COMPRESSORS.items():
        path = os.path.join(folder, "tiny." + name)
        with open(path, "wb") as out:
            out.write(compress(_TINY))
        digest.update(repr(load(path)).encode())
        times = []
        for _ in range(rounds):
            start = time.perf_counter()
            for _ in range(loads):
                load(path)
            times.append((time.perf_counter() - start) / loads * 1e6)
        print(f"| {name} | {min(times):.1f} | {statistics.median(times):.1f} |")
    return digest.hexdigest()[:16]


def bombs(folder, rounds):
    print()
    print("Small compressed files of comment lines: seconds per load, ticks of another thread meanwhile")
    print()
    print("| format | file bytes | text MiB | seconds | ticks |")
    print("|--------|-----------:|---------:|--------:|------:|")
    line = b"c " + b"x" * ((1 << 20) - 3) + b"\n"
    digest = hashlib.sha256()
    # gzip expands at most about 1000 times: 64 KiB hold 64 MiB of text.
    for name, mebibytes in (("gzip", 48), ("bzip2", 256), ("xz", 200)):
        compress = _COMPRESSORS[name]
        piece = compress(line)
        data = compress(b"p cnf 1 1\n") + piece * mebibytes + compress(b"1 0\n")
        path = os.path.join(folder, "bomb." + name)
        with open(path, "wb") as out:
            out.write(data)
        seconds, ticks = [], []
        for _ in range(rounds):
            with Ticker() as ticker:
                before = ticker.ticks
                start = time.perf_counter()
                clauses = load(path)
                seconds.append(time.perf_counter() - start)
                ticks.append(ticker.ticks - before)
        digest.update(repr(clauses).encode())
        small = "" if len(data) <= 64 * 1024 else " (not small)"
        print(
            f"| {name} | {len(data)}{small} | {mebibytes} | {statistics.median(seconds):.2f} "
            f"| {statistics.median(ticks):.0f} |"
        )
    return digest.hexdigest()[:16]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--loads", type=int, default=5000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        tiny_digest = tiny(folder, args.rounds, args.loads)
        bomb_digest = bombs(folder, args.rounds)
    print()
    print(f"digests: tiny {tiny_digest}, small compressed {bomb_digest}")


if __name__ == "__main__":
    main()
