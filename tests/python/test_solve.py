"""Solve calls: answers, the released interpreter lock, and signals turned into exceptions.

Every signal case runs in its own interpreter, since the handlers stay installed.
"""
import pytest

_SETUP = """
import os, signal, threading, time
from instances import pigeonhole
G = V["good"] + "/"

def hard_sat_solver():
    solver = k.SatSolver.dynamic_load(G + "fixture_cadical.so")
    solver.add_clauses(pigeonhole(12))
    return solver

def hard_maxsat_solver(library="fixture_linear_maxsat.so"):
    solver = k.MaxSatSolver.dynamic_load(G + library)
    solver.add_clauses(pigeonhole(12))
    solver.add_clause([1], 1)
    return solver

def send_later(signal_number, delay=0.3):
    threading.Timer(delay, os.kill, (os.getpid(), signal_number)).start()
"""


def test_answers_and_arguments(run_python, good):
    result = run_python(
        _SETUP + """
sat = k.SatSolver.dynamic_load(G + "fixture_cadical.so")
sat.add_clauses([[1, 2], [-1, 2]])
minimal = k.NonIncrSatSolver.dynamic_load(G + "fixture_minimal_NonIncrSatSolver.so")
maxsat = k.MaxSatSolver.dynamic_load(G + "fixture_linear_maxsat.so")
maxsat.add_clause([1, 2])
maxsat.add_clause([-1], 2)
maxsat.add_clause([-2], 3)
out(sat=[sat.solve(), sat.solve((-2,)), sat.solve(assumptions=[1], budget=k.SolvingBudget(num_conflicts=10))],
    unknown=minimal.solve(),
    maxsat=[str(maxsat.solve()), maxsat.cost(), maxsat.model(), str(maxsat.solve([2])), maxsat.cost()],
    refused=[outcome(lambda: sat.solve([1, "2"]))[0], outcome(lambda: sat.solve([], None))[0],
             outcome(lambda: maxsat.solve([1.0]))[0]],
    inherited=k.SatSolver.solve is k.NonIncrSatSolver.solve)
""",
        good=str(good),
    )
    assert result["sat"] == [True, False, True]
    assert result["unknown"] is None
    assert result["maxsat"] == ["MAXSAT_ANSWER.OPTIMAL", 2, [1, -2], "MAXSAT_ANSWER.OPTIMAL", 3]
    assert result["refused"] == ["TypeError"] * 3
    assert result["inherited"] is True


def test_sigint_during_a_solve(run_python, good):
    result = run_python(
        _SETUP + """
solver = hard_maxsat_solver()
send_later(signal.SIGINT)
start = time.monotonic()
interrupted = outcome(solver.solve)
out(interrupted=interrupted, seconds=time.monotonic() - start, calls=solver.get("interrupt_calls"),
    elsewhere=solver.get("interrupted_elsewhere"))
""",
        good=str(good),
    )
    assert result["interrupted"] == ["KeyboardInterrupt", "Interrupted"]
    assert result["seconds"] < 30
    assert result["calls"] == 1 and result["elsewhere"] is True


def test_sigterm_during_a_solve(run_python, good):
    result = run_python(
        _SETUP + """
solver = hard_sat_solver()
send_later(signal.SIGTERM)
out(terminated=outcome(solver.solve))
""",
        good=str(good),
    )
    assert result["terminated"] == ["SystemExit", "Terminated"]


def test_uncaught_sigterm_ends_the_interpreter(run_python, good, plugin_env):
    import subprocess
    import sys
    import textwrap

    script = textwrap.dedent(
        f"""
        import os, signal, threading
        import _korvanel_ext as k
        from instances import pigeonhole
        solver = k.SatSolver.dynamic_load({str(good / "fixture_cadical.so")!r})
        solver.add_clauses(pigeonhole(12))
        threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGTERM)).start()
        solver.solve()
        print("not reached")
        """
    )
    completed = subprocess.run([sys.executable, "-c", script], env=plugin_env, capture_output=True, text=True,
                               timeout=60)
    assert completed.returncode == 1
    assert "not reached" not in completed.stdout
    assert "Terminated" in completed.stderr


_RAISED = {"SIGINT": ["KeyboardInterrupt", "Interrupted"], "SIGTERM": ["SystemExit", "Terminated"]}


@pytest.mark.parametrize("signal_names", [
    ["SIGINT"],
    ["SIGTERM"],  # does not end the process either
    ["SIGINT", "SIGINT", "SIGTERM"],  # each is kept, in order, for a solve of its own
])
def test_signals_between_solves(run_python, good, signal_names):
    result = run_python(
        _SETUP + """
solver = k.SatSolver.dynamic_load(G + "fixture_cadical.so")
solver.add_clause([1])
first = outcome(solver.solve)
for name in V["signals"]:
    os.kill(os.getpid(), getattr(signal, name))
    time.sleep(0.05)
time.sleep(0.2)
later = [outcome(solver.solve) for _ in range(len(V["signals"]) + 1)]
out(first=first, later=later)
""",
        good=str(good), signals=signal_names,
    )
    assert result["first"] == ["ok", True]
    assert result["later"] == [_RAISED[name] for name in signal_names] + [["ok", True]]


def test_solver_without_interrupt_is_still_interrupted(run_python, good):
    result = run_python(
        _SETUP + """
solver = hard_maxsat_solver("fixture_linear_maxsat_uninterruptible.so")
send_later(signal.SIGINT)
out(result=outcome(lambda: solver.solve(budget=k.SolvingBudget(cpu_time_seconds=2))))
""",
        good=str(good),
        stderr=True,
    )
    assert result["result"] == ["KeyboardInterrupt", "Interrupted"]
    assert result["stderr"].count("'interrupt' method not implemented") == 1


@pytest.mark.parametrize("failing,signal_names", [
    ("python solve", ["SIGINT"]),
    ("python solve", ["SIGTERM"]),
    ("python add_clause", ["SIGINT"]),  # run by a plug-in's solve, after a first solve
    ("python solve", ["SIGINT", "SIGINT"]),  # the second is kept for the next solve
])
def test_a_solve_that_fails_still_raises_its_signal(run_python, good, failing, signal_names):
    """The signals arrive while Python code runs within the solve, which then
    raises ValueError."""
    result = run_python(
        _SETUP + """
def fail(what):
    for name in V["signals"]:
        os.kill(os.getpid(), getattr(signal, name))
    raise ValueError(what + " failed")

class Failing(k.NonIncrSatSolver):
    def max_var(self):
        return 0
    def set_minimum_var(self, var):
        pass
    def add_clause(self, clause):
        fail("add_clause")
    def model(self):
        return []
    def solve(self, assumptions, budget):
        fail("solve")

def raised(solve):
    try:
        solve()
    except BaseException as error:
        context = error.__context__
        return [type(error).__name__, str(error), type(context).__name__, str(context)]

if V["failing"] == "python solve":
    failed = raised(lambda: k.NonIncrSatSolver.solve(Failing()))
else:
    probe = k.SatSolver.dynamic_load(G + "fixture_probe.so")
    probe.solve()
    probe.set("target", Failing())
    probe.set("queue", ["add_clause", [1]])
    failed = raised(probe.solve)
solver = k.SatSolver.dynamic_load(G + "fixture_cadical.so")
out(failed=failed, later=[outcome(solver.solve) for _ in V["signals"]])
""",
        good=str(good), failing=failing, signals=signal_names,
    )
    what = failing.split()[1]
    assert result["failed"] == _RAISED[signal_names[0]] + ["ValueError", f"{what} failed"]
    assert result["later"] == [_RAISED[name] for name in signal_names[1:]] + [["ok", True]]


def test_two_threads_solve_while_python_runs(run_python, good):
    result = run_python(
        _SETUP + """
budget = k.SolvingBudget(cpu_time_seconds=1)
solvers = [hard_sat_solver(), hard_maxsat_solver()]
answers = [None, None]
def solve(i):
    answers[i] = str(solvers[i].solve(budget=budget))
threads = [threading.Thread(target=solve, args=(i,)) for i in range(2)]
ticks = 0
for thread in threads:
    thread.start()
while any(thread.is_alive() for thread in threads):
    ticks += 1
    time.sleep(0.001)
out(answers=answers, ticks=ticks)
""",
        good=str(good),
    )
    assert result["answers"] == ["None", "MAXSAT_ANSWER.UNKNOWN"]
    assert result["ticks"] > 100
