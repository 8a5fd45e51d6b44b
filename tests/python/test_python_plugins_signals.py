"""Python solvers interrupted by signals through the native solve path (fresh interpreters)."""
import pytest

_SOLVER = """
import os, signal, threading, time

class Solver(BASE):
    def __init__(self):
        super().__init__()
        self.stop = False
        self.threads = set()
    def max_var(self): return 0
    def set_minimum_var(self, var): pass
    def add_clause(self, clause, *weight): pass
    def model(self): return []
    def cost(self): return 0
    def solve(self, assumptions, budget):
        os.kill(os.getpid(), signal.SIGINT)
        for _ in range(V["rounds"]):
            if self.stop:
                break
            time.sleep(0.005)
        return ANSWER

def interrupt(self):
    self.threads.add(threading.get_ident())
    self.stop = True
    if V["raise"]:
        raise ValueError("interrupt failed")

if V["interrupt"]:
    Solver.interrupt = interrupt

unraisable = []
sys.unraisablehook = lambda info: unraisable.append(str(info.exc_value))
solver = Solver()
result = outcome(lambda: BASE.solve(solver))
out(result=result, stopped=solver.stop, threads=len(solver.threads),
    foreign=threading.get_ident() not in solver.threads, unraisable=unraisable)
"""


def run_solver(run_python, base, answer, interrupt=True, raise_=False, rounds=2000):
    script = _SOLVER.replace("BASE", f"k.{base}").replace("ANSWER", answer)
    return run_python(script, stderr=True, interrupt=interrupt, rounds=rounds, **{"raise": raise_})


def test_sigint_interrupts_a_python_sat_solver_from_the_watcher_thread(run_python):
    r = run_solver(run_python, "SatSolver", "True")
    assert r["result"] == ["KeyboardInterrupt", "Interrupted"]
    assert r["stopped"] and r["threads"] == 1 and r["foreign"]
    assert r["unraisable"] == []


def test_an_exception_in_a_python_interrupt_is_reported_as_unraisable(run_python):
    r = run_solver(run_python, "NonIncrSatSolver", "True", raise_=True)
    assert r["result"] == ["KeyboardInterrupt", "Interrupted"]
    assert r["stopped"] and r["unraisable"] == ["interrupt failed"]


def test_a_python_maxsat_solver_without_interrupt(run_python):
    r = run_solver(run_python, "MaxSatSolver", "k.OPTIMAL", interrupt=False, rounds=20)
    assert r["result"] == ["KeyboardInterrupt", "Interrupted"]
    assert "'interrupt' method not implemented" in r["stderr"]


_TWO_THREADS = """
import os, signal, threading, time

def thread_count():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))

def wait_until(condition):
    deadline = time.monotonic() + 30
    while not condition():
        assert time.monotonic() < deadline
        time.sleep(0.001)

class Waiting(k.NonIncrSatSolver):
    \"\"\"Its solve runs until `release` is set, by default by its interrupt.\"\"\"
    def __init__(self, release=None):
        super().__init__()
        self.started = threading.Event()
        self.interrupted = threading.Event()
        self.release = release or self.interrupted
    def max_var(self): return 0
    def set_minimum_var(self, var): pass
    def add_clause(self, clause): pass
    def model(self): return []
    def interrupt(self): self.interrupted.set()
    def solve(self, assumptions, budget):
        self.started.set()
        assert self.release.wait(30)
        return True

results = {}
def solve(name, solver):
    results[name] = outcome(lambda: k.NonIncrSatSolver.solve(solver))

idle = thread_count()
release = threading.Event()
slow = Waiting(release)
thread = threading.Thread(target=solve, args=("thread", slow))
thread.start()
assert slow.started.wait(30)
os.kill(os.getpid(), signal.SIGINT)
assert slow.interrupted.wait(30)
wait_until(lambda: thread_count() == idle + 1)  # the watcher has ended
os.kill(os.getpid(), getattr(signal, V["second"]))  # no watch runs: it waits in the pipe
solve("main", Waiting())
release.set()
thread.join()
out(**results)
"""


@pytest.mark.parametrize("second", ["SIGINT", "SIGTERM"])
def test_a_signal_for_a_solve_on_another_thread_is_not_lost(run_python, second):
    """The first solve has not taken its signal yet when the second solve's
    watch records the next one: each call raises one, the oldest first."""
    raised = {"SIGINT": ["KeyboardInterrupt", "Interrupted"], "SIGTERM": ["SystemExit", "Terminated"]}
    r = run_python(_TWO_THREADS, second=second)
    assert r["main"] == raised["SIGINT"]
    assert r["thread"] == raised[second]
