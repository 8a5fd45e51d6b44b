"""Python plug-ins driven by native code: file readers, a native solver, foreign threads.
Every solve installs the signal handlers, so solving runs in fresh interpreters."""
import pathlib
import shutil
import subprocess
import sys

import pytest

import _korvanel_ext as k
from modelling_support import ListContainer, ListWContainer

_SUPPORT = """
import gc, threading, weakref
from python_plugin_support import Enumerator, implement, load_probe, pigeons, tiny_cdcl
"""


def test_load_cnf_fills_a_python_container(tmp_path):
    path = tmp_path / "f.cnf"
    path.write_text("c comment\np cnf 3 3\n1 -2 0\n3 0\n0\n")
    container = ListContainer()
    k.load_cnf(str(path), container)
    assert container.received == [[1, -2], [3], []]
    with pytest.raises(k.UnsupportedMethodException, match=r"Not implemented \(num_clauses\)"):
        container.num_clauses()


@pytest.mark.parametrize("text", [
    "p wcnf 3 3 10\n10 1 -2 0\n4 3 0\n1 -1 0\n",
    "h 1 -2 0\n4 3 0\n1 -1 0\n",
])
def test_load_wcnf_fills_a_python_weighted_container(tmp_path, text):
    path = tmp_path / "f.wcnf"
    path.write_text(text)
    container = ListWContainer()
    k.load_wcnf(str(path), container)
    assert container.received == [([1, -2], k.TOP_WEIGHT), ([3], 4), ([-1], 1)]
    assert type(container.received[1][1]) is int


def test_a_python_propagator_changes_the_answer_of_a_native_solver(run_python):
    r = run_python(_SUPPORT + """
solver = tiny_cdcl([[1, 2, 3]])
first = solver.solve()
propagator = Enumerator()
solver.connect_external_propagator(propagator)
for var in (1, 2, 3):
    solver.add_observed_var(var)
out(answers=[first, solver.solve()], models=len(set(propagator.models)),
    events=sorted(propagator.events), same_thread=propagator.threads == {threading.get_ident()})
""")
    assert r == {"answers": [True, False], "models": 7, "same_thread": True,
                 "events": ["check_found_model", "on_assignment", "on_backtrack", "on_new_decision_level"]}


def test_an_exception_in_check_found_model_reaches_the_caller_of_solve(run_python):
    r = run_python(_SUPPORT + """
raised = LookupError("rejected")
class Failing(Enumerator):
    def check_found_model(self, model):
        raise raised
solver = tiny_cdcl([[1, 2]])
solver.connect_external_propagator(Failing())
try:
    solver.solve()
    out(same=False)
except LookupError as error:
    out(same=error is raised)
""")
    assert r == {"same": True}


def test_a_python_learner_receives_learnt_clauses(run_python):
    r = run_python(_SUPPORT + """
learner = implement(k.Learner, is_relevant=True, learnt=None)()
solver = tiny_cdcl(pigeons(4))
solver.connect_learner(learner)
out(answer=solver.solve(),
    sizes=[args[0] for name, args in learner.calls if name == "is_relevant"],
    learnt=[args[0] for name, args in learner.calls if name == "learnt"])
""")
    assert r["answer"] is False and r["sizes"]
    assert [len(c) for c in r["learnt"]] == r["sizes"]
    assert all(0 < abs(lit) <= 20 for c in r["learnt"] for lit in c)


def test_python_solvers_through_the_native_solve_path(run_python):
    r = run_python(_SUPPORT + """
class Solver(k.SatSolver):
    def solve(self, assumptions, budget):
        self.got = [assumptions, budget.num_conflicts]
        return False
solver = Solver()
answer = k.SatSolver.solve(solver, [3], k.SolvingBudget(num_conflicts=5))
missing = outcome(lambda: k.SatSolver.solve(implement(k.SatSolver)()))
out(answer=answer, got=solver.got, missing=missing, again=k.SatSolver.solve(solver))
""")
    assert r["answer"] is False and r["got"] == [[3], 5] and r["again"] is False
    assert r["missing"][0] == "RuntimeError" and "tried to call a pure virtual function" in r["missing"][1]


def test_calls_from_a_thread_the_interpreter_never_saw(run_python):
    """The probe runs the calls on a new native thread during its solve, with
    the interpreter lock released; its last call drops the probe's reference
    to the propagator on that thread."""
    r = run_python(_SUPPORT + """
probe = load_probe()
propagator = Enumerator()
watch = weakref.ref(propagator)
probe.set("target", propagator)
for call in (["on_new_decision_level"], ["check_found_model", [1, -2]], ["has_external_clause"],
             ["get_external_clause"], ["decide"], ["on_backtrack", 0]):
    probe.set("queue", call)
probe.set("on_thread", True)
probe.set("repeat", 200)
first = probe.solve()
results = probe.get("results")
probe.set("queue", ["release"])
probe.set("repeat", 1)
second = probe.solve()
models, foreign = len(propagator.models), threading.get_ident() not in propagator.threads
del propagator
gc.collect()
out(answers=[first, second], head=results[:6], count=len(results), models=models, foreign=foreign,
    released=watch() is None)
""")
    assert r == {"answers": [True, True], "head": ["none", False, True, [-1, 2], 0, "none"], "count": 1200,
                 "models": 201, "foreign": True, "released": True}


def test_calls_reach_the_class_the_object_has_when_they_run(run_python):
    """A native thread calls the propagator while the main thread gives the
    object a new class again and again and collects the old ones."""
    r = run_python(_SUPPORT + """
class Counter(Enumerator):
    def on_backtrack(self, new_level):
        self.backtracks += 1

def replace_classes(rounds):
    obj = Counter()
    obj.backtracks = 0
    probe = load_probe()
    probe.set("target", obj)
    probe.set("queue", ["on_backtrack", 0])
    probe.set("repeat", 20000)
    probe.set("on_thread", True)
    answer = []
    solving = threading.Thread(target=lambda: answer.append(outcome(probe.solve)))
    solving.start()
    for _ in range(rounds):
        obj.__class__ = type("Fresh", (Counter,), {})
        gc.collect()
    solving.join()
    return [answer[0], obj.backtracks]

out(runs=[replace_classes(300) for _ in range(2)])
""")
    assert r["runs"] == [[["ok", True], 20000]] * 2


def test_optional_calls_without_a_method_never_wait_for_the_lock(run_python):
    """Many classes in use, and more made and dropped meanwhile: each object's
    `decide` is called from a native thread while the calling thread keeps the
    interpreter lock and waits for it, so a call that took the lock would never
    end (the script then runs into its time limit)."""
    r = run_python(_SUPPORT + """
def undecided(name):
    return type(name, (Enumerator,), {})()

def run_decide(probe, target):
    probe.set("target", target)
    probe.set("queue", ["decide"])
    probe.set("repeat", 50)
    probe.set("run_queue", True)  # looks the method up, with the lock held

probes = [load_probe() for _ in range(12)]
for i, probe in enumerate(probes):
    run_decide(probe, undecided(f"Undecided{i}"))
    for j in range(10):
        run_decide(load_probe(), undecided(f"Dropped{j}"))
        gc.collect()
for probe in probes:
    probe.set("on_thread", True)
    probe.set("run_queue", True)
out(results=[sorted(set(probe.get("results"))) for probe in probes])
""", timeout=30)
    assert r["results"] == [[0]] * 12


_THREADED_CASE = _SUPPORT + """
propagator = Enumerator()
solver = tiny_cdcl([[1, 2, 3, 4, 5]])
solver.connect_external_propagator(propagator)
for var in range(1, 6):
    solver.add_observed_var(var)
class Box(k.ClauseContainer):
    def max_var(self): return 0
    def set_minimum_var(self, var): pass
    def add_clause(self, clause): pass
    def clone(self): return Box()
answers = [solver.solve(), len(set(propagator.models))]
for target, calls in ((Enumerator(), [["check_found_model", [1]], ["get_external_clause"]]),
                      (Box(), [["clone"], ["add_clause", [1]]])):
    probe = load_probe()
    probe.set("target", target)
    for call in calls + [["release"]]:
        probe.set("queue", call)
    probe.set("on_thread", True)
    answers.append(probe.solve())
print(*answers)
"""


@pytest.mark.skipif(shutil.which("valgrind") is None, reason="valgrind is not installed")
def test_threaded_propagator_case_under_valgrind(plugin_env):
    """Callbacks from the solving thread with the lock released and from a
    foreign thread, checked for invalid memory use."""
    completed = subprocess.run(
        ["valgrind", "-q", "--error-exitcode=99", "--leak-check=no",
         "--suppressions=" + str(pathlib.Path(__file__).with_name("valgrind-loader.supp")), sys.executable, "-c",
         "import _korvanel_ext as k\n" + _THREADED_CASE],
        env=dict(plugin_env, PYTHONMALLOC="malloc"), capture_output=True, text=True, timeout=600)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout.split() == ["False", "31", "True", "True"]
