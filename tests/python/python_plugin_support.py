"""Helpers for the tests of Python-implemented plug-ins."""
import os
import pathlib
import threading

import pytest

import _korvanel_ext as k


def _built(*parts):
    build = os.environ.get("KORVANEL_TEST_BUILD_DIR")
    if not build:
        pytest.skip("KORVANEL_TEST_BUILD_DIR is not set")
    path = pathlib.Path(build, "tests", *parts)
    if not path.exists():
        pytest.skip(f"{path} is not built")
    return str(path)


def fixture_path(name):
    return _built("plugins", "good", name)


def helpers_path():
    """The folder of the helper extension modules of the tests."""
    return _built("python", "helpers")


def load_probe():
    """The native probe: a SatSolver plug-in that calls operations by name."""
    return k.SatSolver.dynamic_load(fixture_path("fixture_probe.so"))


def call(probe, target, op, *args):
    """Makes the probe call `op` on `target` from native code; returns its result."""
    probe.set("target", target)
    probe.set("call", [op, *args])
    return probe.get("result")


def implement(base, **results):
    """A subclass of `base` whose methods named in `results` record their
    arguments in `self.calls` and return that value (an exception is raised)."""

    def method(name, value):
        def run(self, *args):
            self.calls.append((name, args))
            if isinstance(value, BaseException):
                raise value
            return value

        return run

    def init(self):
        base.__init__(self)
        self.calls = []

    namespace = {name: method(name, value) for name, value in results.items()}
    namespace["__init__"] = init
    return type("Py" + base.__name__, (base,), namespace)


class Index:
    """An object that is an integer only through __index__."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


def tiny_cdcl(clauses):
    """The small native CDCL solver fixture, holding `clauses`."""
    solver = k.SatSolver.dynamic_load(fixture_path("fixture_tiny_cdcl.so"))
    solver.add_clauses(clauses)
    return solver


def pigeons(holes):
    """Unsatisfiable: holes + 1 pigeons in `holes` holes."""
    var = lambda p, h: p * holes + h + 1
    clauses = [[var(p, h) for h in range(holes)] for p in range(holes + 1)]
    clauses += [[-var(p, h), -var(q, h)] for h in range(holes) for p in range(holes + 1) for q in range(p)]
    return clauses


class Enumerator(k.Propagator):
    """Rejects every model and blocks it with an external clause, so that a
    satisfiable formula becomes unsatisfiable once all models were seen.
    Records the callbacks and the threads they ran on."""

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
