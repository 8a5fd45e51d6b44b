"""Module initialisation: names, exception classes, submodule, interpreters."""
import ctypes
import json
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


_SUBINTERPRETER_SCRIPT = """
import json, sys
import _xxsubinterpreters as interpreters

isolated, main_first = json.loads(sys.argv[1])
interpreter = interpreters.create(isolated=isolated)
seen = []

def import_in_subinterpreter():
    try:
        interpreters.run_string(interpreter, "import _korvanel_ext")
        seen.append("imported")
    except interpreters.RunFailedError as error:
        seen.append(str(error))

if not main_first:
    import_in_subinterpreter()
import _korvanel_ext as k
import_in_subinterpreter()
formula = k.CnfFormula()
formula.add_clause([2])
interpreters.destroy(interpreter)
print(json.dumps({"seen": seen, "clauses": formula.clauses(), "max_var": formula.max_var()}))
"""


@pytest.mark.parametrize("isolated", [False, True], ids=["legacy", "isolated"])
@pytest.mark.parametrize("main_first", [False, True], ids=["subinterpreter_first", "main_first"])
def test_every_subinterpreter_is_refused_and_main_keeps_working(plugin_env, isolated, main_first):
    completed = subprocess.run([sys.executable, "-c", _SUBINTERPRETER_SCRIPT, json.dumps([isolated, main_first])],
                               env=plugin_env, capture_output=True, text=True, timeout=60)
    assert completed.returncode == 0, completed.stderr
    refused = "<class 'ImportError'>: module _korvanel_ext does not support loading in subinterpreters"
    assert json.loads(completed.stdout.strip().splitlines()[-1]) == {
        "seen": [refused] * (1 if main_first else 2), "clauses": [[2]], "max_var": 2}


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


def test_names_in_definition_order():
    names = [name for name in vars(k) if not name.startswith("__")]
    assert names == [
        "UnsupportedMethodException", "NotSolvedException", "UnsatisfiableException", "InterfaceInfo",
        "SPECIAL_WEIGHTS", "TOP_WEIGHT", "SolvingBudget", "PbConstraint", "Plugin", "ParameterSpace",
        "Parameter", "CategoricalParameter", "IntegerParameter", "RealParameter", "BooleanParameter",
        "PluginParameter", "ClauseContainerParameter", "NonIncrSatSolverParameter", "SatSolverParameter",
        "WClauseContainerParameter", "NonIncrMaxSatSolverParameter", "MaxSatSolverParameter",
        "PbToCnfEncoderParameter", "CnfToPbDecoderParameter", "PropagatorParameter", "LearnerParameter",
        "ClauseContainer", "NonIncrSatSolver", "SatSolver", "Propagator", "Learner", "PbToCnfEncoder",
        "CnfToPbDecoder", "WClauseContainer", "NonIncrMaxSatSolver", "MaxSatSolver", "MAXSAT_ANSWER",
        "UNKNOWN", "SATISFIABLE", "UNSATISFIABLE", "OPTIMAL", "read_interface_info",
        "default_plugin_search_paths", "_PluginsPathIterator", "find_plugins", "CnfFormula", "WcnfFormula",
        "FilesystemError", "load_cnf", "load_wcnf", "CompressionFormat", "write_cnf", "write_wcnf", "modelling",
    ]


@pytest.mark.parametrize(
    "cls, members",
    [
        (k.Plugin, ["dynamic_load", "from_name", "get_parameter_space", "list_attributes", "set", "get"]),
        (k.ClauseContainer, ["dynamic_load", "from_name", "max_var", "set_minimum_var", "add_clause",
                             "add_clauses", "num_clauses", "clone", "add_lit"]),
        (k.NonIncrSatSolver, ["dynamic_load", "from_name", "solve", "model", "val_lit", "propagate", "core",
                              "interrupt", "phase", "unphase", "get_phase", "is_fixed", "is_frozen", "freeze",
                              "melt", "simplify", "num_conflicts", "num_active_vars", "clone", "assume", "failed"]),
        (k.SatSolver, ["dynamic_load", "from_name", "connect_external_propagator", "disconnect_external_propagator",
                       "add_observed_var", "remove_observed_var", "reset_observed_vars", "is_decision",
                       "force_backtrack", "connect_learner", "disconnect_learner", "clone"]),
        (k.Propagator, ["dynamic_load", "from_name", "on_assignment", "on_new_decision_level", "on_backtrack",
                        "check_found_model", "decide", "propagate", "get_reason_clause", "has_external_clause",
                        "get_external_clause"]),
        (k.Learner, ["dynamic_load", "from_name", "is_relevant", "learnt"]),
        (k.PbToCnfEncoder, ["ContextState", "dynamic_load", "from_name", "encode"]),
        (k.CnfToPbDecoder, ["dynamic_load", "from_name", "decode"]),
        (k.WClauseContainer, ["dynamic_load", "from_name", "max_var", "set_minimum_var", "add_clause",
                              "num_clauses", "total_weight", "add_clauses", "add_weight", "add_lit", "add_soft_lit",
                              "clone"]),
        (k.NonIncrMaxSatSolver, ["dynamic_load", "from_name", "solve", "benefit", "cost", "model", "lower_bound",
                                 "num_conflicts", "clone", "assume", "val_lit"]),
        (k.MaxSatSolver, ["dynamic_load", "from_name", "clone"]),
        (k.PbConstraint, ["OP", "LTE", "LT", "GTE", "GT", "EQ", "lits", "weights", "op", "bound"]),
        (k.SolvingBudget, ["num_conflicts", "num_propagations", "cpu_time_seconds"]),
        (k.InterfaceInfo, ["api_version", "interface_name", "implementation_name"]),
        (k.CnfFormula, ["clauses", "is_feasible"]),
        (k.WcnfFormula, ["hard_clauses", "soft_clauses", "is_feasible", "cost", "max_weight"]),
        (k.ParameterSpace, ["get_parameter", "all_parameters"]),
        (k.Parameter, ["default_value", "is_valid"]),
    ],
)
def test_class_members_in_definition_order(cls, members):
    assert [name for name in vars(cls) if not name.startswith("_")] == members
