"""Arguments and results of Python plug-in methods called from native code."""
import os

import pytest

import _korvanel_ext as k
from python_plugin_support import Index, call, implement, load_probe

CC, SAT, NSAT = k.ClauseContainer, k.SatSolver, k.NonIncrSatSolver
WCC, MAXSAT, NMAXSAT = k.WClauseContainer, k.MaxSatSolver, k.NonIncrMaxSatSolver
PROP, LEARN = k.Propagator, k.Learner
TOP = k.TOP_WEIGHT


@pytest.fixture(scope="module")
def probe():
    return load_probe()


# (interface, operation, probe arguments, arguments the Python method receives)
ARGUMENTS = [
    (CC, "add_clause", [[1, -2]], ([1, -2],)),
    (CC, "add_clause", [[]], ([],)),
    (CC, "add_clauses", [[[1], [2, -3]]], ([[1], [2, -3]],)),
    (CC, "set_minimum_var", [5], (5,)),
    (CC, "add_lit", [-3], (-3,)),
    (WCC, "add_clause", [[1, -2], "top"], ([1, -2], TOP)),
    (WCC, "add_clause", [[1, -2], 7], ([1, -2], 7)),
    (WCC, "add_clauses", [[[1], [2]], 4], ([[1], [2]], 4)),
    (WCC, "add_weight", ["top"], (TOP,)),
    (WCC, "add_soft_lit", [3, 9], (3, 9)),
    (SAT, "simplify", [3], (3,)),
    (SAT, "phase", [-4], (-4,)),
    (SAT, "assume", [2], (2,)),
    (NMAXSAT, "simplify", [2], (2,)),
    (MAXSAT, "assume", [-1], (-1,)),
    (PROP, "on_assignment", [[1, -2]], ([1, -2],)),
    (PROP, "on_backtrack", [2], (2,)),
    (PROP, "on_new_decision_level", [], ()),
    (LEARN, "learnt", [[1, -2, 3]], ([1, -2, 3],)),
    (LEARN, "is_relevant", [3], (3,)),
    # widths: the probe passes -1 or 2**31, cast to the operation's own type
    (CC, "set_minimum_var", [-1], (2**64 - 1,)),
    (PROP, "on_backtrack", [-1], (2**64 - 1,)),
    (WCC, "add_soft_lit", [-(2**63), -1], (-(2**63), 2**64 - 1)),
    (WCC, "add_clause", [[2**63 - 1], -1], ([2**63 - 1], 2**64 - 1)),
    (SAT, "simplify", [-1], (2**32 - 1,)),
    (LEARN, "is_relevant", [2**31], (-(2**31),)),
    (LEARN, "learnt", [[2**31 - 1, 2**31]], ([2**31 - 1, -(2**31)],)),
    (CC, "set", ["name", [1, "a", 2.5, True]], ("name", [1, "a", 2.5, True])),
    (PROP, "get", ["x"], ("x",)),
]

# A valid result for each operation of the table above that returns one.
VALID_RESULT = {"is_relevant": True, "get": 0}


@pytest.mark.parametrize("base,op,args,expected", ARGUMENTS)
def test_arguments_reach_the_python_method(probe, base, op, args, expected):
    obj = implement(base, **{op: VALID_RESULT.get(op, 42)})()
    call(probe, obj, op, *args)
    assert obj.calls == [(op, expected)]
    assert all(type(a) is type(e) for a, e in zip(obj.calls[0][1], expected))


@pytest.mark.parametrize("base,op,args,error,text", [
    (WCC, "add_clause", [[1], "special"], ValueError, "1 is not a valid SPECIAL_WEIGHTS"),
    (WCC, "add_weight", ["special"], ValueError, "1 is not a valid SPECIAL_WEIGHTS"),
    (LEARN, "get", [[0x61, 0xFF]], UnicodeDecodeError, "invalid start byte"),
    (CC, "set", [[0xC3], 1], UnicodeDecodeError, "unexpected end of data"),
])
def test_an_argument_that_cannot_be_converted_is_not_passed(probe, base, op, args, error, text):
    obj = implement(base, **{op: None})()
    with pytest.raises(error, match=text):
        call(probe, obj, op, *args)
    assert obj.calls == []


def test_solve_receives_copies_of_assumptions_and_budget(probe):
    seen = []

    class Solver(k.SatSolver):
        def solve(self, assumptions, budget):
            seen.append((list(assumptions), budget.num_conflicts, budget.num_propagations, budget.cpu_time_seconds))
            budget.num_conflicts = 1  # changes the copy only
            assumptions.append(99)
            return None

    assert call(probe, Solver(), "solve", [1, -2], [10, "none", 3]) == "none"
    assert seen == [([1, -2], 10, None, 3)]


REFUSED = "refused"

# (interface, operation, probe arguments, Python result, what the native caller gets)
RESULTS = [
    (CC, "max_var", [], 2**64 - 1, str(2**64 - 1)),
    (CC, "max_var", [], True, 1),
    (CC, "max_var", [], Index(7), 7),
    (CC, "max_var", [], -1, REFUSED),
    (CC, "max_var", [], 2**64, REFUSED),
    (CC, "max_var", [], 3.0, REFUSED),
    (CC, "max_var", [], "3", REFUSED),
    (CC, "num_clauses", [], 2**31, REFUSED),
    (SAT, "failed", [1], True, True),
    (SAT, "failed", [1], 1, REFUSED),
    (SAT, "failed", [1], None, REFUSED),
    (SAT, "val_lit", [1], None, "none"),
    (SAT, "val_lit", [1], False, False),
    (SAT, "val_lit", [1], 0, REFUSED),
    (SAT, "propagate", [[1]], (True, [1, -2]), [True, [1, -2]]),
    (SAT, "propagate", [[1]], [False, ()], [False, []]),
    (SAT, "propagate", [[1]], (1, [1]), REFUSED),
    (SAT, "propagate", [[1]], (True, [1], 2), REFUSED),
    (SAT, "model", [], (1, -2), [1, -2]),
    (SAT, "model", [], range(1, 3), [1, 2]),
    (SAT, "model", [], "12", REFUSED),
    (SAT, "model", [], [1, 2.0], REFUSED),
    (SAT, "num_conflicts", [], -(2**63), -(2**63)),
    (NMAXSAT, "solve", [], k.MAXSAT_ANSWER.OPTIMAL, 3),
    (NMAXSAT, "solve", [], 3, 3),
    (NMAXSAT, "solve", [], Index(1), 1),
    (NMAXSAT, "solve", [], 4, REFUSED),
    (NMAXSAT, "solve", [], Index(4), REFUSED),
    (NMAXSAT, "solve", [], 3.0, REFUSED),
    (NMAXSAT, "num_conflicts", [], -1, REFUSED),
    (MAXSAT, "core", [], (5, [1, -2]), [5, [1, -2]]),
    (PROP, "decide", [], -5, -5),
    (PROP, "check_found_model", [[1]], False, False),
    (PROP, "get_external_clause", [], [3, -4], [3, -4]),
    (LEARN, "is_relevant", [2], None, REFUSED),
    (CC, "list_attributes", [], [("a", "1"), ["b", "2"]], [["a", "1"], ["b", "2"]]),
    (CC, "list_attributes", [], "ab", REFUSED),
    (CC, "list_attributes", [], [("a", 1)], REFUSED),
    (CC, "get", ["x"], True, True),
    (CC, "get", ["x"], [1, "s"], [1, "s"]),
    (CC, "get", ["x"], {}, REFUSED),
    (CC, "get_parameter_space", [], None, REFUSED),
    (WCC, "num_clauses", [], {0: 1}, [[0, 1]]),
    (WCC, "num_clauses", [], [(1, 2)], REFUSED),
    (WCC, "num_clauses", [], {-1: 2}, REFUSED),
    (WCC, "total_weight", [], Index(12), 12),
    (k.CnfToPbDecoder, "decode", [k.CnfFormula(), [1]],
     [k.PbConstraint([1, 2], k.PbConstraint.LTE, 1)], [[[1, 2], "none", 1, 1]]),
    (k.CnfToPbDecoder, "decode", [k.CnfFormula(), [1]],
     [k.PbConstraint([1], [3], k.PbConstraint.EQ, 2)], [[[1], [3], 4, 2]]),
    (k.CnfToPbDecoder, "decode", [k.CnfFormula(), [1]], [None], REFUSED),
    (CC, "clone", [], None, "none"),
    (CC, "clone", [], k.WcnfFormula(), REFUSED),
    (SAT, "clone", [], k.CnfFormula(), REFUSED),
]


@pytest.mark.parametrize("base,op,args,result,expected", RESULTS)
def test_results_are_converted_or_refused(probe, base, op, args, result, expected):
    obj = implement(base, **{op: result})()
    if expected == REFUSED:
        with pytest.raises(RuntimeError):
            call(probe, obj, op, *args)
    else:
        got = call(probe, obj, op, *args)
        assert got == expected and type(got) is type(expected)


def test_weight_counts_keep_the_first_of_equal_keys(probe):
    class Mapping:
        def items(self):
            return [(1, 2), (TOP, 5), (Index(1), 9)]

    for counts in (Mapping(), {1: 2, TOP: 5}):
        obj = implement(WCC, num_clauses=counts)()
        assert sorted(call(probe, obj, "num_clauses"), key=str) == [["top", 5], [1, 2]]


def test_a_returned_parameter_space_is_copied(probe):
    space = k.CnfFormula().get_parameter_space()
    obj = implement(CC, get_parameter_space=space)()
    assert call(probe, obj, "get_parameter_space") == []


def test_containers_are_lent_as_the_callers_own_object(probe):
    formula = k.CnfFormula()
    received = []

    class Decoder(k.CnfToPbDecoder):
        def decode(self, container, target_lits):
            received.append(container)
            container.add_clause(target_lits)
            return []

    class Encoder(k.PbToCnfEncoder):
        def encode(self, constraint, container, context):
            received.append((constraint.lits, constraint.bound, container, context))
            container.add_clause([-c for c in constraint.lits])
            return None

    assert call(probe, Decoder(), "decode", formula, [4, 5]) == []
    assert call(probe, Encoder(), "encode", [[1, 2], "none", 1, 1], formula, "none") == "none"
    assert received == [formula, ([1, 2], 1, formula, None)]
    assert received[0] is formula and received[1][2] is formula
    assert formula.clauses() == [[4, 5], [-1, -2]]


def test_a_container_kept_after_the_call_is_suspended(probe):
    kept = []

    class Decoder(k.CnfToPbDecoder):
        def decode(self, container, target_lits):
            container.add_clause(target_lits)  # usable during the call, also when kept before
            kept.append(container)
            return [k.PbConstraint([1], k.PbConstraint.LTE, container.max_var())]

    for _ in range(3):  # a native container that only lives for the call
        assert call(probe, Decoder(), "decode", "scratch", [1]) == [[[1], "none", 1, 0]]
        assert type(kept[-1]) is k.ClauseContainer
        with pytest.warns(RuntimeWarning), pytest.raises(TypeError):
            kept[-1].max_var()


def test_containers_lent_at_one_address_are_new_objects_each_time(probe):
    """The probe builds its scratch containers, a CnfFormula or a container of
    another class, one after the other in the same memory."""
    kept, seen = [], []

    class Decoder(k.CnfToPbDecoder):
        def decode(self, container, target_lits):
            container.add_clause(target_lits)
            formula = self.kind == "scratch_formula"
            seen.append((type(container).__name__, container.clauses() if formula else container.max_var()))
            kept.append(container)
            return []

    kinds = ["scratch_formula", "scratch", "scratch_formula", "scratch", "scratch"]
    for i, kind in enumerate(kinds):
        decoder = Decoder()
        decoder.kind = kind
        call(probe, decoder, "decode", kind, [i + 1])
    assert seen == [("CnfFormula", [[1]]), ("ClauseContainer", 0), ("CnfFormula", [[3]]), ("ClauseContainer", 0),
                    ("ClauseContainer", 0)]
    assert len(set(map(id, kept))) == len(kinds)
    for container in kept:
        with pytest.warns(RuntimeWarning), pytest.raises(TypeError):
            container.max_var()


# The operations that native code tries on a lent container it kept.
NATIVE_USES = [["add_clause", [1]], ["max_var"], ["num_clauses"], ["add_lit", 0], ["clone"], ["get", "x"]]


# The native containers that the probe lends for one call: of a class that only
# it knows, and a CnfFormula in memory it reuses or on the heap.
LENT_KINDS = ["scratch", "scratch_formula", "heap_formula"]

ENDED = ["RuntimeError", "An object lent to a Python method is used after the call ended"]


@pytest.mark.parametrize("kind", LENT_KINDS)
def test_a_lent_container_kept_by_native_code_fails_clearly_after_the_call(run_python, kind):
    """The Python method hands the container it was lent to another native
    object, which uses it after the call, when the container is gone."""
    r = run_python("""
from python_plugin_support import call, load_probe

holder = load_probe()

class Decoder(k.CnfToPbDecoder):
    def decode(self, container, target_lits):
        holder.set("target", container)
        return []

call(load_probe(), Decoder(), "decode", V["kind"], [1])
out(after=[outcome(lambda: holder.set("call", use)) for use in V["uses"]])
""", kind=kind, uses=NATIVE_USES)
    assert r["after"] == [["RuntimeError", "An object lent to a Python method is used after the call ended"]] * len(
        NATIVE_USES)


# Every operation of the object that stands in for a lent container, as the
# probe calls it ("many" is 100,000 clauses).
STAND_IN_USES = [["get_parameter_space"], ["list_attributes"], ["set", "x", 1], ["get", "x"], ["max_var"],
                 ["set_minimum_var", 2], ["add_clause", [1, -2]], ["add_clauses", "many"], ["num_clauses"],
                 ["clone"], ["add_lit", 1]]

# A Python method hands the container it was lent to a second native object
# and starts solves of that object on another thread, each running uses of the
# container with the interpreter lock released. The method returns while one
# runs (after `V["wait"]`), and the caller frees the container. A use either
# completes (with its result or the container's own error) or raises the
# RuntimeError, which ends the solves; none reads the container once it is gone.
RACE_ACROSS_THE_END = """
import threading, time
from python_plugin_support import call, load_probe

def race(holder, raced, started):
    started.set()
    deadline = time.monotonic() + 60
    while (result := outcome(holder.solve))[0] != "RuntimeError" and time.monotonic() < deadline:
        pass
    raced.append(result)

def wait(holder, started):
    started.wait(30)
    if V["wait"] == "slow":  # until the slow container's operation runs
        deadline = time.monotonic() + 30
        while holder.get("slow_running") == 0 and time.monotonic() < deadline:
            time.sleep(0.001)
    else:
        time.sleep(V["wait"])

outcomes = []
for use in V["uses"]:
    holder, raced = load_probe(), []

    class Decoder(k.CnfToPbDecoder):
        def decode(self, container, target_lits):
            container.add_clauses([[1, -2, 3]] * V["count"])
            holder.set("target", container)
            holder.set("queue", [[[1, -2, 3]] * 100_000 if arg == "many" else arg for arg in use])
            holder.set("repeat", V["repeat"])
            started = threading.Event()
            self.racer = threading.Thread(target=race, args=(holder, raced, started))
            self.racer.start()
            wait(holder, started)
            return []

    decoder = Decoder()
    call(load_probe(), decoder, "decode", V["kind"], [1])
    decoder.racer.join()
    outcomes.append(raced[0])
out(outcomes=outcomes, overlaps=load_probe().get("slow_overlaps"))
"""


@pytest.mark.parametrize("kind", LENT_KINDS)
def test_a_use_running_when_the_call_ends_ends_before_the_container(run_python, plugin_env, kind):
    """A formula of many clauses makes clone and add_clauses long. Its clause
    list is given back to the system when freed (a fixed mmap threshold), so
    that a read of it afterwards faults."""
    env = dict(plugin_env, MALLOC_MMAP_THRESHOLD_=str(1 << 20))
    r = run_python(RACE_ACROSS_THE_END, env=env, kind=kind, uses=STAND_IN_USES, count=300_000, repeat=100, wait=0.02)
    assert r["outcomes"] == [ENDED] * len(STAND_IN_USES)


def test_the_end_of_the_call_waits_for_a_running_use(run_python):
    """Every operation of a container that takes a while runs across the end
    of the call: it completes, and the container is destroyed after it."""
    r = run_python(RACE_ACROSS_THE_END, kind="slow", uses=STAND_IN_USES, count=0, repeat=2, wait="slow")
    assert r == dict(outcomes=[ENDED] * len(STAND_IN_USES), overlaps=0)


# A Python method hands the slow container it was lent to a second plug-in,
# whose solve runs an operation of it (twice) on another thread; once that
# operation runs, the method does `V["then"]` and returns. The end of the call
# waits for the operation, and the solve's second one fails.
SLOW_USE_ACROSS_THE_END = """
import json, os, signal, sys, threading, time, warnings
from python_plugin_support import call, fixture_path, load_probe

warnings.simplefilter("ignore", DeprecationWarning)  # a fork amid threads
holder = load_probe()
raced, seen = [], []

def race():
    try:
        raced.append(["ok", holder.solve()])
    except BaseException as error:
        context = error.__context__
        raced.append([type(error).__name__, str(error)] + ([type(context).__name__, str(context)] if context else []))

class Decoder(k.CnfToPbDecoder):
    def decode(self, container, target_lits):
        holder.set("target", container)
        holder.set("queue", ["max_var"])
        holder.set("repeat", 2)
        self.racer = threading.Thread(target=race)
        self.racer.start()
        deadline = time.monotonic() + 30
        while holder.get("slow_running") == 0 and time.monotonic() < deadline:
            time.sleep(0.001)
        if V["then"] == "fork":
            self.results = os.pipe()
            self.child = os.fork()
            if self.child == 0:
                signal.alarm(20)  # ends a child that hangs
        elif V["then"] == "sigint":
            os.kill(os.getpid(), signal.SIGINT)
        elif V["then"] == "use from python":
            def use():
                time.sleep(0.05)
                seen.append(outcome(lambda: container.max_var()))
            # This thread keeps the interpreter lock until the end of the call
            # lets it go to wait.
            sys.setswitchinterval(1000)
            self.user = threading.Thread(target=use)
            self.user.start()
        return []

decoder = Decoder()
call(load_probe(), decoder, "decode", "slow", [1])
if V["then"] == "fork":
    reader, writer = decoder.results
    if decoder.child == 0:
        solver = k.SatSolver.dynamic_load(fixture_path("fixture_cadical.so"))
        solver.add_clause([1])
        child = [outcome(lambda: holder.set("call", ["max_var"])), outcome(solver.solve)]
        os.write(writer, json.dumps(child).encode())
        os._exit(0)
    os.close(writer)
    deadline = time.monotonic() + 30
    while os.waitpid(decoder.child, os.WNOHANG) == (0, 0):
        if time.monotonic() > deadline:
            os.kill(decoder.child, signal.SIGKILL)
            os.waitpid(decoder.child, 0)
            break
        time.sleep(0.01)
    seen.append(json.loads(os.read(reader, 4096) or "null"))
elif V["then"] == "use from python":
    decoder.user.join()
decoder.racer.join()
out(raced=raced[0], seen=seen, next=outcome(load_probe().solve), overlaps=load_probe().get("slow_overlaps"))
"""


@pytest.mark.parametrize("then,seen,raced", [
    # In the child the operation's thread is gone: the call ends at once, and
    # the child goes on as after any call.
    ("fork", [[ENDED, ["ok", True]]], ENDED),
    # The solve ends with the signal, the error as its context.
    ("sigint", [], ["KeyboardInterrupt", "Interrupted"] + ENDED),
    # Python code gets what it gets after the call, also while the end waits.
    ("use from python", [["TypeError", None]], ENDED),
])
def test_the_end_of_a_call_that_waits_for_a_running_use(run_python, then, seen, raced):
    r = run_python(SLOW_USE_ACROSS_THE_END, then=then, timeout=60)
    if then == "use from python":
        r["seen"][0][1] = None  # the binding layer's text
    assert r == dict(raced=raced, seen=seen, next=["ok", True], overlaps=0)


def test_a_lent_native_formula_is_the_callers_formula_during_the_call(probe, tmp_path):
    holder = load_probe()
    seen = {}

    class Encoder(k.PbToCnfEncoder):
        def encode(self, constraint, container, context):
            container.add_clause([1, -2])
            container.add_clauses([[3]])
            holder.set("target", container)
            holder.set("call", ["add_clause", [-3, 4]])
            k.write_cnf(container, tmp_path / "lent.cnf")
            seen.update(type=type(container), clauses=container.clauses(), feasible=container.is_feasible([1, 3, -4]),
                        counts=(container.num_clauses(), container.max_var()), same=holder.get("target") is container,
                        clone=container.clone().clauses())
            holder.set("call", ["release"])
            return None

    assert call(probe, Encoder(), "encode", [[1], "none", 1, 1], "scratch_formula", "none") == "none"
    clauses = [[1, -2], [3], [-3, 4]]
    assert seen == dict(type=k.CnfFormula, clauses=clauses, feasible=False, counts=(3, 4), same=True, clone=clauses)
    assert (tmp_path / "lent.cnf").read_text() == "p cnf 4 3\n1 -2 0\n3 0\n-3 4 0\n"


@pytest.mark.parametrize("kind", LENT_KINDS)
def test_init_on_a_kept_lent_container_is_refused(run_python, kind):
    """__init__ would build a new native object in memory that is not the
    Python object's own, and the next lend at that address would revive it."""
    r = run_python("""
import warnings
from python_plugin_support import call, load_probe

warnings.simplefilter("ignore", RuntimeWarning)
kept = []

class Decoder(k.CnfToPbDecoder):
    def decode(self, container, target_lits):
        container.add_clause(target_lits)
        kept.append(container)
        return []

probe = load_probe()
call(probe, Decoder(), "decode", V["kind"], [1])
first = kept[0]
init = outcome(lambda: type(first).__init__(first))
use = outcome(lambda: first.max_var())
call(probe, Decoder(), "decode", V["kind"], [2])
out(init=init[0], use=use[0], next_is_new=kept[1] is not first, next_use=outcome(lambda: kept[1].max_var())[0])
kept.clear()
""", kind=kind)
    assert r == dict(init="TypeError", use="TypeError", next_is_new=True, next_use="TypeError")


def test_a_kept_lent_formula_never_stands_for_a_later_native_one(probe):
    """The probe makes its new formula where the lent one was."""
    kept = []

    class Decoder(k.CnfToPbDecoder):
        def decode(self, container, target_lits):
            kept.append(container)
            return []

    call(probe, Decoder(), "decode", "scratch_formula", [1])
    fresh = probe.get("scratch_formula")
    try:
        assert fresh is not kept[0] and type(fresh) is k.CnfFormula
        assert (fresh.clauses(), fresh.num_clauses()) == ([[1]], 1)
    finally:
        del fresh  # gives the memory back to the probe
    with pytest.warns(RuntimeWarning), pytest.raises(TypeError):
        kept[0].clauses()


def test_context_state_round_trip(probe):
    class Encoder(k.PbToCnfEncoder):
        def __init__(self):
            super().__init__()
            self.contexts = []

        def encode(self, constraint, container, context):
            self.contexts.append(context)
            return self.result(context)

    encoder = Encoder()
    encoder.result = lambda context: context
    pb = [[1], "none", 1, 1]
    # A state made natively comes back to its owner unchanged.
    assert call(probe, encoder, "encode", pb, k.CnfFormula(), "fresh") == "same"
    state = encoder.contexts[0]
    assert type(state) is k.PbToCnfEncoder.ContextState
    # Passed again: the Python object that handed it over receives it again.
    assert call(probe, encoder, "encode", pb, k.CnfFormula(), "kept") == "same"
    assert encoder.contexts[1] is state
    # Handing over an object whose state is already gone is refused.
    encoder.result = lambda context: state
    with pytest.warns(RuntimeWarning), pytest.raises(RuntimeError):
        call(probe, encoder, "encode", pb, k.CnfFormula(), "none")
    encoder.result = lambda context: None
    assert call(probe, encoder, "encode", pb, k.CnfFormula(), "kept") == "none"


# A Python method that starts a write of the formula it was lent on another
# thread and returns while the write runs with the interpreter lock released:
# "opening" while it waits for a reader of its FIFO, "writing" while its first
# block waits for room in that FIFO, "file" while it opens a regular file (or
# later). The switch interval keeps the lock with the writer from the moment
# it starts to the first place where the write lets the lock go. The caller
# frees the formula when the call ends.
WRITE_AFTER_THE_CALL = """
import os, sys, threading
from python_plugin_support import call, load_probe

sys.setswitchinterval(1000)
path, count, stage = V["path"], V["count"], V["stage"]
whole = b"p cnf 3 %d\\n" % count + b"1 -2 3 0\\n" * count
written, received = [], []

def write(container, started):
    started.set()
    written.append(outcome(lambda: k.write_cnf(container, path)))

class Decoder(k.CnfToPbDecoder):
    def decode(self, container, target_lits):
        container.add_clauses([[1, -2, 3]] * count)
        started = threading.Event()
        self.writer = threading.Thread(target=write, args=(container, started))
        self.writer.start()
        started.wait()
        if stage == "writing":
            self.fifo = os.open(path, os.O_RDONLY)
            received.append(os.read(self.fifo, 4096))
        return []

decoder = Decoder()
call(load_probe(), decoder, "decode", V["kind"], [1])
if stage != "file":
    fifo = decoder.fifo if stage == "writing" else os.open(path, os.O_RDONLY)
    while chunk := os.read(fifo, 1 << 16):
        received.append(chunk)
    os.close(fifo)
decoder.writer.join()
data = b"".join(received) if stage != "file" else open(path, "rb").read()
out(written=written[0], data="whole" if data == whole else "earlier" if data == b"earlier\\n" else
    "cut" if whole.startswith(data) else "other", left=sorted(os.listdir(V["folder"])))
"""


@pytest.mark.parametrize("stage,outcomes", [
    ("opening", [(ENDED, "cut")]),
    ("writing", [(ENDED, "cut")]),
    # Not held at a wait: the write may also end before the call does.
    ("file", [(ENDED, "earlier"), (["ok", None], "whole")]),
])
@pytest.mark.parametrize("kind", ["heap_formula", "scratch_formula"])
def test_a_write_running_when_the_call_ends_reads_the_formula_no_more(run_python, tmp_path, kind, stage, outcomes):
    """The write either completes or raises, leaving a file that does not
    pass for complete: the earlier content stays, the stream is cut."""
    folder = tmp_path / "out"
    folder.mkdir()
    path = folder / "lent.cnf"
    if stage == "file":
        path.write_bytes(b"earlier\n")
    else:
        os.mkfifo(path)
    # Over two blocks of text, in a vector that the allocator maps on its own.
    r = run_python(WRITE_AFTER_THE_CALL, kind=kind, stage=stage, path=str(path), folder=str(folder), count=300_000)
    assert (r["written"], r["data"]) in outcomes
    assert r["left"] == ["lent.cnf"]
