"""Python plug-ins driven by native code: file readers, a native solver, foreign threads."""
import gc
import threading
import weakref

import pytest

import _korvanel_ext as k
from python_plugin_support import fixture_path, implement, load_probe


class Clauses(k.ClauseContainer):
    """Only the required operations."""

    def __init__(self):
        super().__init__()
        self.clauses = []
        self.top = 0

    def max_var(self):
        return self.top

    def set_minimum_var(self, var):
        self.top = max(self.top, var)

    def add_clause(self, clause):
        self.clauses.append(clause)


class Weighted(k.WClauseContainer):
    def __init__(self):
        super().__init__()
        self.clauses = []

    def max_var(self):
        return 0

    def set_minimum_var(self, var):
        pass

    def add_clause(self, clause, weight):
        self.clauses.append((clause, weight))


def test_load_cnf_fills_a_python_container(tmp_path):
    path = tmp_path / "f.cnf"
    path.write_text("c comment\np cnf 3 3\n1 -2 0\n3 0\n0\n")
    container = Clauses()
    k.load_cnf(str(path), container)
    assert container.clauses == [[1, -2], [3], []]
    with pytest.raises(k.UnsupportedMethodException, match=r"Not implemented \(num_clauses\)"):
        container.num_clauses()


@pytest.mark.parametrize("text", [
    "p wcnf 3 3 10\n10 1 -2 0\n4 3 0\n1 -1 0\n",
    "h 1 -2 0\n4 3 0\n1 -1 0\n",
])
def test_load_wcnf_fills_a_python_weighted_container(tmp_path, text):
    path = tmp_path / "f.wcnf"
    path.write_text(text)
    container = Weighted()
    k.load_wcnf(str(path), container)
    assert container.clauses == [([1, -2], k.TOP_WEIGHT), ([3], 4), ([-1], 1)]
    assert type(container.clauses[1][1]) is int


def tiny_cdcl(clauses):
    solver = k.SatSolver.dynamic_load(fixture_path("fixture_tiny_cdcl.so"))
    solver.add_clauses(clauses)
    return solver


class Enumerator(k.Propagator):
    """Rejects every model and blocks it with an external clause, so that a
    satisfiable formula becomes unsatisfiable once all models were seen."""

    def __init__(self):
        super().__init__()
        self.models = []
        self.pending = []
        self.events = set()
        self.threads = set()

    def _note(self, event):
        self.events.add(event)
        self.threads.add(threading.get_ident())

    def on_assignment(self, lits):
        self._note("on_assignment")

    def on_new_decision_level(self):
        self._note("on_new_decision_level")

    def on_backtrack(self, new_level):
        self._note("on_backtrack")

    def check_found_model(self, model):
        self._note("check_found_model")
        self.models.append(tuple(model))
        self.pending.append([-lit for lit in model])
        return False

    def has_external_clause(self):
        return bool(self.pending)

    def get_external_clause(self):
        return self.pending.pop()


def test_a_python_propagator_changes_the_answer_of_a_native_solver():
    solver = tiny_cdcl([[1, 2, 3]])
    assert solver.solve() is True
    propagator = Enumerator()
    solver.connect_external_propagator(propagator)
    for var in (1, 2, 3):
        solver.add_observed_var(var)
    assert solver.solve() is False
    assert len(set(propagator.models)) == 7
    assert propagator.events == {"on_assignment", "on_new_decision_level", "on_backtrack", "check_found_model"}
    assert propagator.threads == {threading.get_ident()}


def test_an_exception_in_check_found_model_reaches_the_caller_of_solve():
    raised = LookupError("rejected")

    class Failing(Enumerator):
        def check_found_model(self, model):
            raise raised

    solver = tiny_cdcl([[1, 2]])
    solver.connect_external_propagator(Failing())
    with pytest.raises(LookupError) as error:
        solver.solve()
    assert error.value is raised


def pigeons(holes):
    """Unsatisfiable: holes + 1 pigeons in `holes` holes."""
    var = lambda p, h: p * holes + h + 1
    clauses = [[var(p, h) for h in range(holes)] for p in range(holes + 1)]
    clauses += [[-var(p, h), -var(q, h)] for h in range(holes) for p in range(holes + 1) for q in range(p)]
    return clauses


def test_a_python_learner_receives_learnt_clauses():
    learner = implement(k.Learner, is_relevant=True, learnt=None)()
    solver = tiny_cdcl(pigeons(4))
    solver.connect_learner(learner)
    assert solver.solve() is False
    sizes = [args[0] for name, args in learner.calls if name == "is_relevant"]
    learnt = [args[0] for name, args in learner.calls if name == "learnt"]
    assert sizes and len(learnt) == len(sizes)
    assert [len(c) for c in learnt] == sizes
    assert all(isinstance(lit, int) and 0 < abs(lit) <= 20 for c in learnt for lit in c)


def test_a_python_solver_through_the_native_solve_path():
    class Solver(k.SatSolver):
        def solve(self, assumptions, budget):
            self.got = (assumptions, budget.num_conflicts)
            return False

    solver = Solver()
    assert k.SatSolver.solve(solver, [3], k.SolvingBudget(num_conflicts=5)) is False
    assert solver.got == ([3], 5)


def test_calls_from_a_thread_the_interpreter_never_saw():
    """The probe runs the calls on a new native thread during its solve,
    with the interpreter lock released; the last call drops the probe's
    reference to the propagator on that thread."""
    probe = load_probe()
    propagator = Enumerator()
    watch = weakref.ref(propagator)
    probe.set("target", propagator)
    for call in (["on_new_decision_level"], ["check_found_model", [1, -2]], ["has_external_clause"],
                 ["get_external_clause"], ["decide"], ["on_backtrack", 0]):
        probe.set("queue", call)
    probe.set("on_thread", True)
    probe.set("repeat", 200)
    assert probe.solve() is True
    results = probe.get("results")
    assert results[:6] == ["none", False, True, [-1, 2], 0, "none"]
    assert len(results) == 1200
    assert len(propagator.models) == 200
    assert threading.get_ident() not in propagator.threads

    probe.set("queue", ["release"])
    probe.set("repeat", 1)
    assert probe.solve() is True  # the queued calls, then the release
    del propagator
    gc.collect()
    assert watch() is None
