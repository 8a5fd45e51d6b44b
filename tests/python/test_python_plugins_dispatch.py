"""Which Python methods native calls reach: required, optional, re-entered, cloned."""
import gc
import weakref

import pytest

import _korvanel_ext as k
from python_plugin_support import call, helpers_path, implement, load_probe


@pytest.fixture(scope="module")
def probe():
    return load_probe()


def pure_virtual(cls, op):
    return (f"nanobind::detail::trampoline_enter('{cls.__module__}.{cls.__qualname__}::{op}()'): "
            "tried to call a pure virtual function!")


@pytest.mark.parametrize("base,op,args", [
    (k.ClauseContainer, "add_clause", [[1]]),
    (k.ClauseContainer, "max_var", []),
    (k.SatSolver, "solve", []),
    (k.NonIncrMaxSatSolver, "cost", []),
    (k.WClauseContainer, "set_minimum_var", [1]),
    (k.Propagator, "has_external_clause", []),
    (k.Learner, "learnt", [[1]]),
    (k.PbToCnfEncoder, "encode", [[[1], "none", 1, 1], k.CnfFormula(), "none"]),
    (k.CnfToPbDecoder, "decode", [k.CnfFormula(), []]),
])
def test_a_missing_required_method_is_the_pure_virtual_error(probe, base, op, args):
    obj = implement(base)()
    with pytest.raises(RuntimeError) as error:
        call(probe, obj, op, *args)
    assert str(error.value) == pure_virtual(type(obj), op)


@pytest.mark.parametrize("base,op,args,expected", [
    (k.Propagator, "decide", [], 0),
    (k.Propagator, "propagate", [], []),
    (k.Propagator, "get_reason_clause", [5], []),
    (k.ClauseContainer, "num_clauses", [], k.UnsupportedMethodException("Not implemented (num_clauses)")),
    (k.SatSolver, "clone", [], k.UnsupportedMethodException("Not implemented (clone)")),
    (k.MaxSatSolver, "core", [], k.UnsupportedMethodException("Not implemented (core)")),
    (k.MaxSatSolver, "interrupt", [], k.UnsupportedMethodException("Not implemented (interrupt)")),
    (k.MaxSatSolver, "benefit", [], k.UnsupportedMethodException("Not implemented (total_weight)")),
    (k.Learner, "get", ["x"], ValueError("Invalid name x")),
    (k.Learner, "set", ["x", 1], ValueError("Invalid name x")),
    (k.Learner, "list_attributes", [], []),
])
def test_a_missing_optional_method_runs_the_default(probe, base, op, args, expected):
    obj = implement(base)()
    if isinstance(expected, Exception):
        with pytest.raises(type(expected)) as error:
            call(probe, obj, op, *args)
        assert str(error.value) == str(expected)
    else:
        assert call(probe, obj, op, *args) == expected


def test_defaults_call_back_into_python_methods(probe):
    container = implement(k.ClauseContainer, add_clause=None)()
    call(probe, container, "add_clauses", [[1], [2, 3]])
    assert container.calls == [("add_clause", ([1],)), ("add_clause", ([2, 3],))]
    solver = implement(k.NonIncrMaxSatSolver, total_weight=10, cost=3)()
    assert call(probe, solver, "benefit") == 7


@pytest.mark.parametrize("op", ["connect_learner", "disconnect_learner", "reset_observed_vars"])
def test_operations_added_by_sat_solver_always_run_their_defaults(probe, op):
    solver = implement(k.SatSolver, **{op: None})()
    args = [implement(k.Learner)()] if op == "connect_learner" else []
    with pytest.raises(k.UnsupportedMethodException, match=rf"Not implemented \({op}\)"):
        call(probe, solver, op, *args)
    getattr(solver, op)(*args)  # a Python call reaches the Python method
    assert solver.calls == [(op, tuple(args))]


def test_reentering_the_same_operation_runs_the_default(probe):
    class Container(k.ClauseContainer):
        def __init__(self):
            super().__init__()
            self.clauses = []

        def add_clauses(self, clauses):
            super().add_clauses(clauses)

        def add_clause(self, clause):
            self.clauses.append(clause)

    class SuperOnly(k.ClauseContainer):
        def add_clause(self, clause):
            super().add_clause(clause)

    container = Container()
    call(probe, container, "add_clauses", [[1], [2]])
    assert container.clauses == [[1], [2]]
    with pytest.raises(RuntimeError) as error:
        call(probe, SuperOnly(), "add_clause", [1])
    assert str(error.value) == ("nanobind::detail::trampoline_enter('add_clause()'): "
                                "tried to call a pure virtual function!")


def test_python_exceptions_pass_through_native_code_unchanged(probe):
    raised = KeyError("mine")
    obj = implement(k.Propagator, on_backtrack=raised)()
    with pytest.raises(KeyError) as error:
        call(probe, obj, "on_backtrack", 1)
    assert error.value is raised


def test_methods_added_or_removed_later_are_seen(probe):
    Container = implement(k.ClauseContainer)
    obj = Container()
    with pytest.raises(k.UnsupportedMethodException):
        call(probe, obj, "num_clauses")
    Container.num_clauses = lambda self: 4
    assert call(probe, obj, "num_clauses") == 4
    del Container.num_clauses
    with pytest.raises(k.UnsupportedMethodException):
        call(probe, obj, "num_clauses")


def test_answers_follow_each_of_many_classes_and_their_changes(probe):
    """More classes than the look-up keeps answers for at once, called in turn,
    some of them changed between the rounds."""
    classes = [implement(k.ClauseContainer, **({"num_clauses": i} if i % 2 else {})) for i in range(24)]
    objects = [cls() for cls in classes]

    def answers():
        return [outcome(lambda: call(probe, obj, "num_clauses")) for obj in objects]

    def outcome(run):
        try:
            return run()
        except k.UnsupportedMethodException:
            return None

    expected = [i if i % 2 else None for i in range(24)]
    assert answers() == expected and answers() == expected
    for i in range(0, 24, 3):
        if i % 2:
            del classes[i].num_clauses
        else:
            classes[i].num_clauses = lambda self, i=i: 100 + i
        expected[i] = None if i % 2 else 100 + i
    assert answers() == expected and answers() == expected


def test_answers_of_freed_classes_are_dropped(run_python):
    """Classes made and dropped one after the other, each called from native
    code: what is kept for them does not pile up, and a class made at the
    address of a freed one does not inherit its answers."""
    r = run_python("""
import gc
from python_plugin_support import call, load_probe

def resident_kib():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))

probe = load_probe()

def round(count):
    wrong, addresses = 0, set()
    for i in range(count):
        defined = i % 3 == 0
        cls = type("C", (k.ClauseContainer,), {"num_clauses": lambda self: 1} if defined else {})
        try:
            answer = call(probe, cls(), "num_clauses")
        except k.UnsupportedMethodException:
            answer = None
        wrong += answer != (1 if defined else None)
        addresses.add(id(cls))
        probe.set("call", ["release"])
        del cls
        gc.collect(0)
    return wrong, count - len(addresses)

round(2000)
before = resident_kib()
wrong, reused = round(20000)
out(wrong=wrong, reused=reused, growth_mib=(resident_kib() - before) // 1024)
""")
    assert r["wrong"] == 0 and r["reused"] > 1000, r
    assert r["growth_mib"] <= 4, r


def test_methods_are_seen_after_the_interpreter_runs_out_of_version_tags(run_python):
    """The last version tag goes to a class whose base has none: the class
    keeps it without it being valid, and later changes leave it in place."""
    r = run_python("""
sys.path.insert(0, V["helpers"])
import _type_version_tags as tags
from python_plugin_support import call, load_probe

class Base(k.ClauseContainer):
    pass

class Last(Base):
    pass

obj, probe = Last(), load_probe()
num_clauses = lambda: outcome(lambda: call(probe, obj, "num_clauses"))
tags.leave(1)
Base.changed = True  # Base and Last lose their tags
before = num_clauses()
tag = tags.version_tag(Last)
Last.num_clauses = lambda self: 4
added = [num_clauses(), obj.num_clauses()]
del Last.num_clauses
out(before=before, tag=tag, added=added, removed=num_clauses())
""", helpers=helpers_path())
    unsupported = ["UnsupportedMethodException", "Not implemented (num_clauses)"]
    assert r["tag"] == [2**32 - 1, False]
    assert r == {"before": unsupported, "tag": r["tag"], "added": [["ok", 4], 4], "removed": unsupported}


def test_overrides_that_change_their_own_class_keep_no_memory(run_python):
    """10^6 native calls of overrides that assign to an attribute of their own
    class, which drops that class's cached answers each time."""
    r = run_python("""
def resident_kib():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))

class Plain(k.ClauseContainer):
    calls = 0
    def add_clause(self, clause):
        type(self).calls += 1

class Weighted(k.WClauseContainer):
    calls = 0
    def add_clause(self, clause, weight):
        Weighted.calls += 1

batch = [[i, -(i + 1), i + 2] for i in range(1, 1001)]
growth = {}
for cls in (Plain, Weighted):
    container = cls()
    container.add_clauses(batch)
    before = resident_kib()
    for _ in range(1000):
        container.add_clauses(batch)
    growth[cls.__name__] = [cls.calls, (resident_kib() - before) // 1024]
out(**growth)
""")
    assert r["Plain"][0] == r["Weighted"][0] == 1001000
    assert r["Plain"][1] <= 4 and r["Weighted"][1] <= 4, r


def test_argument_lists_stay_the_methods_own(probe):
    """Lists that a method keeps or changes are never touched by later calls."""

    class Keeper(k.ClauseContainer):
        def __init__(self):
            super().__init__()
            self.seen, self.kept, self.tracked = [], [], []

        def add_clause(self, clause):
            self.seen.append(list(clause))
            self.tracked.append(type(clause) is list and gc.is_tracked(clause))
            if len(self.seen) % 2:
                self.kept.append(clause)
            else:
                clause.extend(range(100))

    clauses = [[i, -i, 2**40 + i][: i % 4] for i in range(1, 300)] + [list(range(1, 200)), []]
    keeper = Keeper()
    keeper.add_clauses(clauses)
    call(probe, keeper, "add_clause", [5, -6])
    assert keeper.seen == clauses + [[5, -6]]
    assert keeper.kept == (clauses + [[5, -6]])[0::2]
    assert all(keeper.tracked)


def test_results_of_operations_without_one_are_ignored(probe):
    obj = implement(k.ClauseContainer, add_lit=42)()
    assert call(probe, obj, "add_lit", 1) == "none"


def test_uninitialised_objects_are_refused(probe):
    class Broken(k.Propagator):
        def __init__(self):
            pass

    with pytest.warns(RuntimeWarning), pytest.raises(TypeError):
        probe.set("target", Broken())


@pytest.mark.parametrize("initialiser,base", [
    (k.NonIncrSatSolver, k.SatSolver),
    (k.ClauseContainer, k.SatSolver),
    (k.ClauseContainer, k.NonIncrSatSolver),
    (k.WClauseContainer, k.MaxSatSolver),
    (k.NonIncrMaxSatSolver, k.MaxSatSolver),
    (k.ClauseContainer, k.CnfFormula),
    (k.WClauseContainer, k.WcnfFormula),
])
def test_an_interface_initialiser_refuses_an_object_of_a_derived_class(probe, initialiser, base):
    derived = type("Derived", (base,), {"num_conflicts": lambda self: 4})
    obj = derived.__new__(derived)
    with pytest.raises(TypeError, match="incompatible function arguments"):
        initialiser.__init__(obj)
    base.__init__(obj)  # still uninitialised: its own initialiser works
    if base in (k.CnfFormula, k.WcnfFormula):
        assert call(probe, obj, "max_var") == 0
    else:
        assert call(probe, obj, "num_conflicts") == 4


class Mixin:
    def add_clause(self, clause):
        pass


@pytest.mark.parametrize("bases", [(k.ClauseContainer, Mixin), (Mixin, k.Learner), (k.CnfFormula, Mixin)])
def test_implementation_classes_have_exactly_one_base(bases):
    with pytest.raises(TypeError, match="^nanobind types do not support multiple inheritance!$"):
        type("Mixed", bases, {})
    interface = next(base for base in bases if base is not Mixin)
    assert issubclass(type("Single", (interface,), {}), k.Plugin)


def test_formula_subclasses_keep_their_native_operations(tmp_path):
    class Formula(k.CnfFormula):
        def add_clause(self, clause):
            raise AssertionError("not reached from native code")

    path = tmp_path / "f.cnf"
    path.write_text("p cnf 2 1\n1 -2 0\n")
    formula = Formula()
    k.load_cnf(str(path), formula)
    assert formula.clauses() == [[1, -2]]


class Counter(k.ClauseContainer):
    """A container whose clones share nothing with it."""

    def __init__(self, clauses=()):
        super().__init__()
        self.clauses = list(clauses)

    def max_var(self):
        return max((abs(l) for c in self.clauses for l in c), default=0)

    def set_minimum_var(self, var):
        pass

    def add_clause(self, clause):
        self.clauses.append(clause)

    def clone(self):
        self.last_clone = Counter(self.clauses)
        return self.last_clone


def test_a_native_clone_forwards_to_the_python_clone_and_keeps_it_alive(probe):
    original = Counter([[1, 2]])
    proxy = call(probe, original, "clone")
    clone = original.last_clone
    watch = weakref.ref(clone)
    del original.last_clone, clone
    gc.collect()
    assert watch() is not None  # held by the clone the probe owns

    assert isinstance(proxy, k.ClauseContainer) and not isinstance(proxy, Counter)
    proxy.add_clause([-3])
    assert watch().clauses == [[1, 2], [-3]] and original.clauses == [[1, 2]]
    assert call(probe, proxy, "max_var") == 3
    nested = call(probe, proxy, "clone")  # a clone of the proxy clones the Python clone
    assert nested.max_var() == 3

    del proxy, nested
    probe.set("call", ["release"])
    gc.collect()
    assert watch() is None


def test_clone_called_from_python_returns_the_python_clone(probe):
    original = Counter([[1]])
    clone = k.ClauseContainer.clone(original)
    assert clone is original.last_clone
    assert k.ClauseContainer.clone(implement(k.ClauseContainer, clone=None)()) is None
    solver = implement(k.SatSolver, clone=None)()
    solver_clone = implement(k.SatSolver)()
    type(solver).clone = lambda self: solver_clone
    assert k.SatSolver.clone(solver) is solver_clone
