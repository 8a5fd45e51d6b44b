"""Module initialisation: names, exception classes, submodule, interpreters."""
import ctypes
import subprocess
import sys

import pytest

import _korvanel_ext as k


@pytest.mark.parametrize(
    "name, base",
    [
        ("UnsupportedMethodException", Exception),
        ("NotSolvedException", Exception),
        ("UnsatisfiableException", Exception),
        ("FilesystemError", OSError),
    ],
)
def test_exception_classes(name, base):
    cls = getattr(k, name)
    assert cls.__module__ == "_korvanel_ext" and cls.__name__ == name
    assert cls.__bases__ == (base,)
    assert not issubclass(cls, RuntimeError)


def test_modelling_submodule_is_registered():
    assert k.modelling.__name__ == "_korvanel_ext.modelling"
    assert sys.modules["_korvanel_ext.modelling"] is k.modelling
    assert k.modelling.__doc__ is None
    assert k.__doc__ is None


def test_module_definition_is_made_once():
    init = ctypes.PyDLL(k.__file__).PyInit__korvanel_ext
    init.restype = ctypes.c_void_p
    assert init() == init()


def test_subinterpreters_are_refused(run_python):
    result = run_python(
        """
        import _xxsubinterpreters as interpreters
        interpreter = interpreters.create()
        out(result=outcome(lambda: interpreters.run_string(interpreter, "import _korvanel_ext")))
        """
    )
    assert result["result"][0] == "RunFailedError"
    assert "ImportError" in result["result"][1] and "subinterpreters" in result["result"][1]


def test_importing_again_reuses_the_classes(run_python):
    result = run_python(
        """
        import importlib
        first = k
        del sys.modules["_korvanel_ext"]
        second = importlib.import_module("_korvanel_ext")
        out(new_module=second is not first,
            same=[getattr(second, n) is getattr(first, n) for n in ("SatSolver", "TOP_WEIGHT", "modelling")])
        """
    )
    assert result == {"new_module": True, "same": [True, True, True]}


def test_python_error_during_import_becomes_import_error(plugin_env):
    script = """
import sys
sys.modules["enum"] = None
try:
    import _korvanel_ext
except ImportError as error:
    cause = error.__cause__
    print(str(error), type(cause).__name__, cause is error.__context__, "_korvanel_ext" in sys.modules, sep="|")
"""
    completed = subprocess.run([sys.executable, "-c", script], env=plugin_env, capture_output=True, text=True,
                               timeout=60)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout.strip() == (
        "Encountered an error while initializing the extension.|ModuleNotFoundError|True|False")
