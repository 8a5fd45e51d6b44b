"""Conversions between Python objects and plug-in values, and parameter spaces."""
import pytest

RECORDER = "fixture_settings_recorder.so"

# Python values (as expressions) and the index of the alternative of
# Korvanel::Value that a plug-in receives for each.
SETTINGS = [
    ("True", 3),
    ("False", 3),
    ("1", 1),
    ("-2**63", 1),
    ("1.5", 2),
    ("'text'", 0),
    ("[1, 'a', [2.5]]", 4),
    ("(1, 2)", 4),
    ("range(3)", 4),
    ("bytearray(b'ab')", 4),
    ("2**70", 2),
    ("Small.ONE", 1),
    ("OnlyFloat()", 2),
    ("clauses", 7),
    ("sat_solver", 5),
    ("weighted", 10),
    ("maxsat_solver", 8),
    ("propagator", 14),
    ("learner", 13),
    ("encoder", 11),
    ("decoder", 12),
    ("plain_plugin", 15),
    ("formula", 7),
    ("weighted_formula", 10),
    ("python_propagator", 14),
]

_OBJECTS = """
import enum
G = V["good"] + "/"
class Small(enum.IntEnum):
    ONE = 1
class OnlyFloat:
    def __float__(self):
        return 0.25
clauses = k.ClauseContainer.dynamic_load(G + "fixture_minimal_ClauseContainer.so")
sat_solver = k.SatSolver.dynamic_load(G + "fixture_minimal_SatSolver.so")
weighted = k.WClauseContainer.dynamic_load(G + "fixture_minimal_WClauseContainer.so")
maxsat_solver = k.MaxSatSolver.dynamic_load(G + "fixture_minimal_MaxSatSolver.so")
propagator = k.Propagator.dynamic_load(G + "fixture_minimal_Propagator.so")
learner = k.Learner.dynamic_load(G + "fixture_minimal_Learner.so")
encoder = k.PbToCnfEncoder.dynamic_load(G + "fixture_minimal_PbToCnfEncoder.so")
decoder = k.CnfToPbDecoder.dynamic_load(G + "fixture_minimal_CnfToPbDecoder.so")
plain_plugin = k.Plugin.dynamic_load(G + "fixture_minimal_Plugin.so")
formula = k.CnfFormula()
weighted_formula = k.WcnfFormula()
class PythonPropagator(k.Propagator):
    pass
python_propagator = PythonPropagator()
"""


def test_set_receives_the_first_fitting_alternative(run_python, good):
    result = run_python(
        _OBJECTS
        + """
recorder = k.Plugin.dynamic_load(G + "fixture_settings_recorder.so")
values = {}
for i, expression in enumerate(V["expressions"]):
    values[f"v{i}"] = eval(expression)
    recorder.set(f"v{i}", values[f"v{i}"])
back = {name: recorder.get(name) for name in values}
out(calls=recorder.get("calls"),
    identical=[back[n] is v for n, v in values.items() if isinstance(v, k.Plugin)],
    scalars={n: b for n, b in back.items() if not isinstance(b, k.Plugin)})
""",
        good=str(good),
        expressions=[expression for expression, _ in SETTINGS],
    )
    assert result["calls"] == [[f"v{i}", index] for i, (_, index) in enumerate(SETTINGS)]
    assert result["identical"] == [True] * 12
    scalars = result["scalars"]
    assert scalars["v0"] is True and scalars["v2"] == 1 and scalars["v4"] == 1.5
    assert scalars["v6"] == [1, "a", [2.5]] and scalars["v7"] == [1, 2] and scalars["v9"] == [97, 98]
    assert scalars["v10"] == float(2**70) and scalars["v12"] == 0.25


def test_factory_keywords_arrive_in_order(run_python, good):
    result = run_python(
        """
recorder = k.Plugin.dynamic_load(V["path"], b=1, a=2, flag=True, nothing=None, huge=2**64, **{"z": "last"})
out(calls=recorder.get("calls"), nothing=recorder.get("nothing"), huge=recorder.get("huge"),
    attributes=recorder.list_attributes())
""",
        path=str(good / RECORDER),
    )
    assert result["calls"] == [["b", 1], ["a", 1], ["flag", 3], ["nothing", 5], ["huge", 2], ["z", 0]]
    assert result["nothing"] is None and result["huge"] == 2.0**64
    assert result["attributes"] == [["a", "1"], ["b", "1"], ["flag", "3"], ["huge", "2"], ["nothing", "5"], ["z", "0"]]


DEEP_LIST = "__import__('functools').reduce(lambda inner, _: [inner], range(100000), [])"


@pytest.mark.parametrize("expression", ["None", "2**2000", "b'x'", "{}", "{1}", "(i for i in [1])", "[1, b'x']",
                                        DEEP_LIST])
def test_set_refuses_values_without_alternative(run_python, good, expression):
    result = run_python(
        """
recorder = k.Plugin.dynamic_load(V["path"])
out(result=outcome(lambda: recorder.set("x", eval(V["expression"]))), calls=recorder.get("calls"))
""",
        path=str(good / RECORDER),
        expression=expression,
    )
    assert result["result"][0] == "TypeError" and "incompatible function arguments" in result["result"][1]
    assert result["calls"] == []


@pytest.mark.parametrize(
    "key, expression", [("x", "2**2000"), ("x", "b'x'"), ("x", "{}"), ("x", "'\\ud800'"), ("x", DEEP_LIST),
                        ("\ud800", "1")])
def test_factory_refuses_keywords_without_alternative(run_python, good, key, expression):
    result = run_python(
        """
out(result=outcome(lambda: k.Plugin.dynamic_load(V["path"], **{V["key"]: eval(V["expression"])})))
""",
        path=str(good / RECORDER),
        key=key,
        expression=expression,
    )
    assert result["result"][0] == "RuntimeError"


def test_parameter_space(run_python, good):
    result = run_python(
        _OBJECTS
        + """
space = k.Plugin.dynamic_load(G + "fixture_settings_recorder.so").get_parameter_space()
found = {}
for name in space.all_parameters():
    parameter = space.get_parameter(name)
    found[name] = [type(parameter).__name__, outcome(parameter.default_value)]
level = space.get_parameter("level")
valid = {
    "level": [level.is_valid(v) for v in (0, 10, -1, 11, 5.0, True)],
    "ratio": [space.get_parameter("ratio").is_valid(v) for v in (0.0, 1.0, float("nan"), 1)],
    "mode": [space.get_parameter("mode").is_valid(v) for v in ("fast", "Fast", "fast ", "")],
    "container": [space.get_parameter("container").is_valid(v)
                  for v in (clauses, sat_solver, plain_plugin, formula)],
    "plugin": [space.get_parameter("plugin").is_valid(v) for v in (plain_plugin, clauses, formula)],
}
out(found=found, valid=valid,
    distinct=space.get_parameter("level") is not space.get_parameter("level"),
    bounds=hasattr(level, "min_value") or hasattr(level, "max_value"),
    unknown=outcome(lambda: space.get_parameter("nope")),
    none=outcome(lambda: level.is_valid(None)),
    empty=k.Plugin.dynamic_load(G + "fixture_minimal_Plugin.so").get_parameter_space().all_parameters())
""",
        good=str(good),
    )
    no_default = ["RuntimeError", "No default value for interfaces"]
    assert result["found"] == {
        "level": ["IntegerParameter", ["ok", 3]],
        "ratio": ["RealParameter", ["ok", 0.5]],
        "verbose": ["BooleanParameter", ["ok", False]],
        "mode": ["CategoricalParameter", ["ok", "fast"]],
        "container": ["ClauseContainerParameter", no_default],
        "plugin": ["PluginParameter", no_default],
    }
    assert result["valid"] == {
        "level": [True, True, False, False, False, False],
        "ratio": [True, True, False, False],
        "mode": [True, False, False, False],
        "container": [True, False, False, True],
        "plugin": [True, False, False],
    }
    assert result["distinct"] and not result["bounds"]
    assert result["unknown"] == ["ValueError", "Unknown parameter 'nope'"]
    assert result["none"][0] == "TypeError"
    assert result["empty"] == []


def test_invalid_utf8_from_native_code_is_refused_whole(run_python, good):
    result = run_python(
        """
from python_plugin_support import call, load_probe
recorder = k.Plugin.dynamic_load(V["path"])
recorder.set("plain", 1)
call(load_probe(), recorder, "set", [0x61, 0xFF], 2)
out(attributes=outcome(recorder.list_attributes), calls=outcome(lambda: recorder.get("calls")),
    plain=recorder.get("plain"))
""",
        path=str(good / RECORDER),
    )
    for name in ("attributes", "calls"):
        assert result[name][0] == "UnicodeDecodeError" and "invalid start byte" in result[name][1]
    assert result["plain"] == 1
