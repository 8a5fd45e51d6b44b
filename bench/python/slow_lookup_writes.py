"""How long another Python thread stops while a write's path is slow to look up.

A FUSE folder (tests/python/slow_folder.py) whose every name is a link to a real folder answers the first look-up
of each name after --wait seconds, as a network file system may. Another thread runs a 1 ms sleep loop meanwhile;
the table shows its longest pause during `open(path, "w")` and during `write_cnf` of a small formula to a fresh
name in that folder (the median of the rounds), and the write's own time. A call that holds the interpreter lock
while it waits stops the loop for the whole wait; one that leaves it stops it for about a millisecond. The digest
covers the files written. Needs root and /dev/fuse (the folder is mounted in a mount namespace of this process):

    sudo .venv/bin/python bench/python/slow_lookup_writes.py [--wait 0.5] [--rounds 5]
"""
import argparse
import hashlib
import os
import pathlib
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "python"))

import _korvanel_ext as k  # noqa: E402
import slow_folder  # noqa: E402


class PauseMeter:
    """Another Python thread: the longest gap between two ticks of a 1 ms sleep loop."""

    def __init__(self):
        self.longest = 0.0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run)

    def run(self):
        last = time.perf_counter()
        while not self.stop.is_set():
            time.sleep(0.001)
            now = time.perf_counter()
            self.longest = max(self.longest, now - last)
            last = now

    def __enter__(self):
        self.thread.start()
        time.sleep(0.01)
        self.longest = 0.0
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


def open_write(formula, path):
    with open(path, "w") as out:
        out.write("p cnf 3 2\n1 -2 0\n2 3 0\n")


def measure(call, formula, slow, rounds, name):
    pauses, seconds = [], []
    for round_ in range(rounds):
        path = os.path.join(slow, f"{name}{round_}.cnf")
        with PauseMeter() as meter:
            start = time.perf_counter()
            call(formula, path)
            seconds.append(time.perf_counter() - start)
        pauses.append(meter.longest)
    return statistics.median(pauses), statistics.median(seconds)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wait", type=float, default=0.5, help="seconds the first look-up of a name waits")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    formula = k.CnfFormula()
    formula.add_clauses([[1, -2], [2, 3]])
    with tempfile.TemporaryDirectory() as top:
        slow, real = os.path.join(top, "slow"), os.path.join(top, "real")
        os.mkdir(slow)
        os.mkdir(real)
        try:
            slow_folder.private_mounts()
            folder = slow_folder.SlowFolder(slow, real, args.wait)
        except OSError as error:
            sys.exit(f"cannot mount a FUSE folder here (needs root and /dev/fuse): {error}")
        print(f"First look-up of each name: {args.wait} s; median of {args.rounds} rounds")
        print()
        print("| call | longest pause of another thread (s) | call (s) |")
        print("|------|------------------------------------:|---------:|")
        with folder:
            for label, call in (('open(path, "w")', open_write), ("write_cnf", k.write_cnf)):
                pause, seconds = measure(call, formula, slow, args.rounds, label.split("(")[0])
                print(f"| {label} | {pause:.3f} | {seconds:.3f} |")
        digest = hashlib.sha256()
        for name in sorted(os.listdir(real)):
            digest.update(name.encode() + pathlib.Path(real, name).read_bytes())
    print()
    print(f"digest: {digest.hexdigest()[:16]}")


if __name__ == "__main__":
    main()
