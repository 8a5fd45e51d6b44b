"""Per-call cost of native code calling a Python override, beside a plain loop.

A Python `ClauseContainer.add_clause` is called from native code by
`ClauseContainer.add_clauses` (1,000 x 1,000 three-literal clauses) and by
`load_cnf` (the same 10^6 clauses from a file); a Python
`Propagator.on_assignment` is called 200,000 times by the probe plug-in of the
tests, once with the interpreter lock held and once from a solve, which
releases it (as a solver calling its propagator does). Each is printed beside a
plain Python loop that calls the same method with the same arguments, and
beside the same driver feeding a native object (what the driver costs by
itself). Times are per call and the median of the rounds; a ratio is taken
round by round, then the median. The digests cover what the Python methods
received, so that two builds can be compared for equal behaviour. Then the
same for an override that assigns to its own class, with the memory its
native calls kept. Last, two solves at once, each on its own thread, whose
solvers call an optional `decide` that their propagators' classes do not
define (so that it needs no interpreter lock), beside one solve alone; the
two classes have version tags equal modulo 8, so that answers kept in a small
table indexed by tag would share a place.

The fixture plug-ins of the test build must be on the search path, and its
helper modules on the module path for the last part:

    KORVANEL_PLUGINS_PATH=$PWD/build/main/tests/plugins/good \\
    PYTHONPATH=$PWD/build/main/tests/python/helpers \\
        .venv/bin/python bench/python/override_calls_bench.py [--rounds 5]
"""
import argparse
import gc
import hashlib
import os
import statistics
import tempfile
import threading
import time

import _korvanel_ext as k

BATCHES, BATCH = 1000, 1000
CALLBACKS = 200_000
LITS = [1, -2, 3]


class Counter(k.ClauseContainer):
    def __init__(self):
        super().__init__()
        self.count = 0

    def max_var(self):
        return 0

    def set_minimum_var(self, var):
        pass

    def add_clause(self, clause):
        self.count += 1


class ClassCounter(Counter):
    """Assigns to an attribute of its own class on every call."""
    calls = 0

    def add_clause(self, clause):
        type(self).calls += 1


class Listener(k.Propagator):
    def __init__(self):
        super().__init__()
        self.count = 0

    def on_assignment(self, lits):
        self.count += 1

    def on_new_decision_level(self):
        pass

    def on_backtrack(self, new_level):
        pass

    def check_found_model(self, model):
        return True

    def has_external_clause(self):
        return False

    def get_external_clause(self):
        return []


def recording(cls, method):
    """A subclass of `cls` whose `method` hashes the argument it receives."""

    def init(self):
        cls.__init__(self)
        self.digest = hashlib.sha256()

    def record(self, received):
        self.digest.update(repr(received).encode())

    return type("Recording" + cls.__name__, (cls,), {"__init__": init, method: record})


def seconds(run):
    gc.collect()
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def rss_mib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def clause_batch():
    return [[i, -(i + 1), i + 2] for i in range(1, BATCH + 1)]


def write_cnf(path, batch):
    with open(path, "w") as out:
        out.write(f"p cnf {BATCH + 2} {BATCHES * BATCH}\n")
        lines = "".join(" ".join(map(str, clause)) + " 0\n" for clause in batch)
        for _ in range(BATCHES):
            out.write(lines)


def measure(runs, rounds):
    """runs: name -> callable; the rounds interleave them. Seconds per round."""
    times = {name: [] for name in runs}
    for _ in range(rounds):
        for name, run in runs.items():
            times[name].append(seconds(run))
    return times


def report(title, calls, times, ratios):
    """ratios: label -> (numerator rows, denominator rows); rows named with a
    leading "-" are subtracted. A ratio is taken per round, then the median."""
    print(f"\n{title} ({calls:,} calls, median of {len(next(iter(times.values())))} rounds)")
    for name, values in times.items():
        print(f"  {name:<52} {statistics.median(values) / calls * 1e9:8.1f} ns/call")

    def total(rows, i):
        return sum(-times[row[1:]][i] if row.startswith("-") else times[row][i] for row in rows)

    for label, (numerator, denominator) in ratios.items():
        rounds = range(len(times[numerator[0]]))
        ratio = statistics.median(total(numerator, i) / total(denominator, i) for i in rounds)
        print(f"  {label:<52} {ratio:8.2f}")


def plain_loops(container, batch):
    def plain():
        for _ in range(BATCHES):
            for clause in batch:
                container.add_clause(clause)

    def hoisted():
        add_clause = container.add_clause
        for _ in range(BATCHES):
            for clause in batch:
                add_clause(clause)

    return {"plain loop: container.add_clause(clause)": plain, "plain loop, method bound once": hoisted}


NATIVE_ROW = "native driver -> Python add_clause"
DRIVER_ROW = "driver alone (a native container)"
CLAUSE_RATIOS = {
    "ratio to the plain loop": ([NATIVE_ROW], ["plain loop: container.add_clause(clause)"]),
    "ratio less the driver's own cost": ([NATIVE_ROW, "-" + DRIVER_ROW], ["plain loop: container.add_clause(clause)"]),
    "same, to the loop with the method bound once": ([NATIVE_ROW, "-" + DRIVER_ROW], ["plain loop, method bound once"]),
}


def add_clauses_runs(container, batch):
    """The container's add_clause called by add_clauses, the plain loops, and
    add_clauses of a native container."""
    native_container = k.ClauseContainer.from_name("minimal_ClauseContainer")

    def feed(target):
        def run():
            for _ in range(BATCHES):
                target.add_clauses(batch)

        return run

    return {NATIVE_ROW: feed(container), **plain_loops(container, batch), DRIVER_ROW: feed(native_container)}


def bench_add_clauses(rounds):
    batch = clause_batch()
    times = measure(add_clauses_runs(Counter(), batch), rounds)
    report("Python ClauseContainer.add_clause called by ClauseContainer.add_clauses", BATCHES * BATCH, times,
           CLAUSE_RATIOS)
    recorder = recording(Counter, "add_clause")()
    for _ in range(BATCHES):
        recorder.add_clauses(batch)
    print(f"  digest of received clauses: {recorder.digest.hexdigest()[:16]}")


def bench_load_cnf(rounds):
    batch = clause_batch()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "clauses.cnf")
        write_cnf(path, batch)
        container = Counter()
        native_container = k.ClauseContainer.from_name("minimal_ClauseContainer")
        runs = {NATIVE_ROW: lambda: k.load_cnf(path, container), **plain_loops(container, batch),
                DRIVER_ROW: lambda: k.load_cnf(path, native_container)}
        times = measure(runs, rounds)
        report("Python ClauseContainer.add_clause called by load_cnf", BATCHES * BATCH, times, CLAUSE_RATIOS)
        recorder = recording(Counter, "add_clause")()
        k.load_cnf(path, recorder)
        print(f"  digest of received clauses: {recorder.digest.hexdigest()[:16]}")


def probe_for(target):
    probe = k.SatSolver.from_name("probe")
    probe.set("target", target)
    probe.set("queue", ["on_assignment", LITS])
    probe.set("repeat", CALLBACKS)
    return probe


def bench_propagator(rounds):
    listener = Listener()
    native_listener = k.Propagator.from_name("minimal_Propagator")
    probes = {"python": probe_for(listener), "native": probe_for(native_listener)}

    def plain():
        for _ in range(CALLBACKS):
            listener.on_assignment(LITS)

    runs = {
        "lock held: probe -> Python on_assignment": lambda: probes["python"].set("run_queue", True),
        "lock held: probe -> native propagator": lambda: probes["native"].set("run_queue", True),
        "lock released (solve): probe -> Python on_assignment": probes["python"].solve,
        "lock released (solve): probe -> native propagator": probes["native"].solve,
        "plain loop: listener.on_assignment(lits)": plain,
    }
    times = measure(runs, rounds)
    plain_row = ["plain loop: listener.on_assignment(lits)"]
    report("Python Propagator.on_assignment called by the probe plug-in", CALLBACKS, times, {
        "lock held, less the probe's own cost, to the loop": (
            ["lock held: probe -> Python on_assignment", "-lock held: probe -> native propagator"], plain_row),
        "lock released, less the probe's own cost, to the loop": (
            ["lock released (solve): probe -> Python on_assignment",
             "-lock released (solve): probe -> native propagator"], plain_row),
    })
    for probe in probes.values():
        probe.set("call", ["release"])
    recorder = recording(Listener, "on_assignment")()
    probe = probe_for(recorder)
    probe.solve()
    probe.set("call", ["release"])
    print(f"  digest of received lists: {recorder.digest.hexdigest()[:16]}")


def bench_class_attribute(rounds):
    """The override assigns to its own class, which makes the class look
    changed at every call: its method is searched for again each time."""
    batch = clause_batch()
    container = ClassCounter()
    container.add_clauses(batch)
    gc.collect()
    before = rss_mib()
    times = measure(add_clauses_runs(container, batch), rounds)
    gc.collect()
    kept = rss_mib() - before
    report("Python add_clause assigning to its own class, called by add_clauses", BATCHES * BATCH, times,
           CLAUSE_RATIOS)
    print(f"  memory kept by {rounds * BATCHES * BATCH:,} native calls: {kept:.1f} MiB")


def tags_sharing_a_slot(base, slots=8):
    """Two new subclasses of `base` whose version tags are equal modulo `slots`."""
    import _type_version_tags as tags

    by_slot = {}
    for i in range(1000):
        cls = type(f"Undecided{i}", (base,), {})
        getattr(cls, "decide")  # the look-up gives the class its tag
        tag, valid = tags.version_tag(cls)
        if valid and tag % slots in by_slot:
            return by_slot[tag % slots], cls
        by_slot.setdefault(tag % slots, cls)
    raise RuntimeError("no two classes with tags in one slot")


def bench_parallel_solves(rounds):
    try:
        classes = tags_sharing_a_slot(Listener)
    except ImportError:
        print("\nTwo solves at once: skipped (the helper modules of the tests are not on PYTHONPATH)")
        return
    probes = []
    for cls in classes:
        probe = k.SatSolver.from_name("probe")
        probe.set("target", cls())
        probe.set("queue", ["decide"])
        probe.set("repeat", CALLBACKS)
        probe.set("on_thread", True)
        probe.solve()  # looks the method up
        probes.append(probe)

    def both():
        threads = [threading.Thread(target=probe.solve) for probe in probes]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    times = measure({"one solve: probe -> decide without a Python method": probes[0].solve,
                     "two solves at once, on two threads": both}, rounds)
    report("Optional Propagator.decide without a Python method, lock released, per solve", CALLBACKS, times, {
        "two solves at once, to one solve (wall time)": (["two solves at once, on two threads"],
                                                         ["one solve: probe -> decide without a Python method"]),
    })
    for probe in probes:
        probe.set("call", ["release"])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    rounds = parser.parse_args().rounds
    try:
        for interface, name in ((k.SatSolver, "probe"), (k.ClauseContainer, "minimal_ClauseContainer"),
                                (k.Propagator, "minimal_Propagator")):
            interface.from_name(name)
    except ValueError as error:
        raise SystemExit(f"{error}: put the test fixtures on KORVANEL_PLUGINS_PATH (see the top of this file)")
    bench_add_clauses(rounds)
    bench_load_cnf(rounds)
    bench_propagator(rounds)
    bench_class_attribute(rounds)
    bench_parallel_solves(rounds)


if __name__ == "__main__":
    main()
