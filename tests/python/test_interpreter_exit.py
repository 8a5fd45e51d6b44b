"""Daemon threads inside the module while the interpreter exits.

Once finalization has begun, CPython ends every other thread that takes the interpreter lock. A daemon thread
that is inside the module at that moment (waiting on a pipe, decompressing, calling Python code: a container's
`add_clause`, a transformer, a propagator called by a native solver) must not take the process down with it:
the process exits with the status the program gives. Each case runs in a few fresh interpreters at once; an object
that lingers in finalization, with the lock released, makes sure the daemon reaches for the lock meanwhile.
"""
import bz2
import lzma
import subprocess
import sys

import pytest

from python_plugin_support import fixture_path

_RUNS = 3
_STATUS = 3

_PROGRAM = """
import os, sys, threading, time, types
import _korvanel_ext as k
files, folder, plugin = sys.argv[1:]

class Linger:
    def __del__(self, sleep=time.sleep):
        sleep(0.3)

# Deleted while the interpreter finalizes its modules.
holder = types.ModuleType("linger")
holder.linger = Linger()
sys.modules["linger"] = holder
del holder
inside = threading.Event()
{setup}
threading.Thread(target=run, daemon=True).start()
assert inside.wait(30)
time.sleep(0.1)
print("main ends", flush=True)
sys.exit({status})
"""

_CASES = {
    "load waiting for a writer": """
path = os.path.join(folder, "no-writer")
os.mkfifo(path)
def run():
    inside.set()
    k.load_wcnf(path, k.WcnfFormula())
""",
    "write waiting for a reader": """
path = os.path.join(folder, "no-reader")
os.mkfifo(path)
formula = k.CnfFormula()
formula.add_clause([1, -2])
def run():
    inside.set()
    k.write_cnf(formula, path)
""",
    "decompressing a large file": """
def run():
    while True:
        inside.set()
        k.load_cnf(os.path.join(files, "comment.cnf.xz"), k.CnfFormula())
""",
    "decompressing a small file": """
def run():
    while True:
        inside.set()
        k.load_cnf(os.path.join(files, "comment.cnf.bz2"), k.CnfFormula())
""",
    "delivering to a Python container": """
class Container(k.ClauseContainer):
    def max_var(self): return 0
    def set_minimum_var(self, var): pass
    def add_clause(self, clause): inside.set()
def run():
    while True:
        k.load_cnf(os.path.join(files, "many.cnf"), Container())
""",
    "a Python transformer of add_to_container": """
from _korvanel_ext import modelling as m
xs = [m.Bool(f"x{i}") for i in range(200)]
def transform(expression):
    inside.set()
    sum(range(100000))  # Python work, during which the thread wants the lock back
    return m.to_cnf(expression)
def run():
    while True:
        for i in range(199):
            m.add_to_container(xs[i] | ~xs[i + 1], transform, k.CnfFormula(), m.DimacsVariablePool())
""",
    "a Python propagator of a native solver": """
class Observer(k.Propagator):
    def on_assignment(self, lits): inside.set()
    def on_new_decision_level(self): pass
    def on_backtrack(self, level): pass
    def check_found_model(self, model): return True
    def has_external_clause(self): return False
    def get_external_clause(self): return []
holes = 9
var = lambda p, h: p * holes + h + 1
pigeons = [[var(p, h) for h in range(holes)] for p in range(holes + 1)]
pigeons += [[-var(p, h), -var(q, h)] for h in range(holes) for p in range(holes + 1) for q in range(p)]
def run():
    while True:
        solver = k.SatSolver.dynamic_load(plugin)
        solver.add_clauses(pigeons)
        solver.connect_external_propagator(Observer())
        for v in range(1, holes * (holes + 1) + 1):
            solver.add_observed_var(v)
        solver.solve()
""",
}


def _comment_file(compress, mebibytes):
    """Concatenated streams whose text is a header, `mebibytes` MiB of comment lines and one clause."""
    line = compress(b"c " + b"x" * ((1 << 20) - 3) + b"\n")
    return compress(b"p cnf 1 1\n") + line * mebibytes + compress(b"1 0\n")


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    files = tmp_path_factory.mktemp("files")
    large = _comment_file(lambda text: lzma.compress(text, preset=0), 512)
    small = _comment_file(bz2.compress, 1024)
    assert len(large) > 64 * 1024 >= len(small)  # decompressed on a thread of its own, and on the caller's
    (files / "comment.cnf.xz").write_bytes(large)
    (files / "comment.cnf.bz2").write_bytes(small)
    (files / "many.cnf").write_bytes(b"p cnf 2 200000\n" + b"1 -2 0\n" * 200000)
    return files


@pytest.mark.parametrize("case", list(_CASES))
def test_the_process_exits_with_the_programs_status(plugin_env, files, tmp_path, case):
    program = _PROGRAM.format(setup=_CASES[case], status=_STATUS)
    plugin = fixture_path("fixture_tiny_cdcl.so")
    runs = []
    for run in range(_RUNS):
        folder = tmp_path / str(run)
        folder.mkdir()
        runs.append(
            subprocess.Popen(
                [sys.executable, "-c", program, str(files), str(folder), plugin],
                env=plugin_env,
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                text=True,
            )
        )
    for process in runs:
        stdout, stderr = process.communicate(timeout=120)
        assert (process.returncode, stdout, stderr) == (_STATUS, "main ends\n", "")
