"""Helpers for the tests of Python-implemented plug-ins."""
import os
import pathlib

import pytest

import _korvanel_ext as k


def fixture_path(name):
    build = os.environ.get("KORVANEL_TEST_BUILD_DIR")
    if not build:
        pytest.skip("KORVANEL_TEST_BUILD_DIR is not set")
    path = pathlib.Path(build) / "tests" / "plugins" / "good" / name
    if not path.exists():
        pytest.skip(f"fixture plug-in {path} is not built")
    return str(path)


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
