"""Plug-in factories: from_name and dynamic_load of every interface class."""
import pytest

INTERFACES = ["Plugin", "ClauseContainer", "NonIncrSatSolver", "SatSolver", "Propagator", "Learner",
              "PbToCnfEncoder", "CnfToPbDecoder", "WClauseContainer", "NonIncrMaxSatSolver", "MaxSatSolver"]


def test_every_interface_loads_by_name_and_path(run_python, plugin_env, good):
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(good)
    result = run_python(
        """
found = {}
for name in V["interfaces"]:
    cls = getattr(k, name)
    by_name = cls.from_name(f"minimal_{name}")
    by_path = cls.dynamic_load(V["good"] + f"/fixture_minimal_{name}.so")
    found[name] = [type(by_name).__name__, type(by_path).__name__, by_name.get("origin"), by_name is not by_path]
out(found=found)
""",
        env=plugin_env,
        good=str(good),
        interfaces=INTERFACES,
    )
    assert result["found"] == {name: [name, name, f"minimal_{name}", True] for name in INTERFACES}


def test_from_name_keywords_and_name_argument(run_python, plugin_env, good):
    plugin_env["KORVANEL_PLUGINS_PATH"] = "/nonexistent:" + str(good)
    result = run_python(
        """
first = k.Plugin.from_name("settings_recorder", b=1, a=2)
second = k.Plugin.from_name(name="settings_recorder")
out(calls=first.get("calls"), second=second.get("calls"), live=first.get("live"),
    twice=outcome(lambda: k.Plugin.from_name("settings_recorder", name="x")),
    path_keyword=k.Plugin.dynamic_load(so_path=V["path"]).get("calls"))
""",
        env=plugin_env,
        path=str(good / "fixture_settings_recorder.so"),
    )
    assert result["calls"] == [["b", 1], ["a", 1]]
    assert result["second"] == [] and result["live"] == 2
    assert result["twice"][0] == "TypeError"
    assert result["path_keyword"] == []


def test_registries_are_separate_per_interface(run_python, plugin_env, good):
    result = run_python(
        """
solver = k.SatSolver.dynamic_load(V["path"])
out(plugin=outcome(lambda: k.Plugin.from_name("minimal_SatSolver")),
    non_incremental=outcome(lambda: k.NonIncrSatSolver.from_name("minimal_SatSolver")),
    again=type(k.SatSolver.from_name("minimal_SatSolver")).__name__)
""",
        env=plugin_env,
        path=str(good / "fixture_minimal_SatSolver.so"),
    )
    assert result["plugin"] == ["ValueError", "no plugin found for name minimal_SatSolver"]
    assert result["non_incremental"] == ["ValueError", "no plugin found for name minimal_SatSolver"]
    assert result["again"] == "SatSolver"


@pytest.mark.parametrize(
    "cls, library, error, text",
    [
        ("NonIncrSatSolver", "good/fixture_cadical.so", "RuntimeError",
         "implements Korvanel::SatSolver but loaded as Korvanel::NonIncrSatSolver"),
        ("SatSolver", "broken/fixture_broken_version_1.so", "RuntimeError",
         "(with version 1) is not compatible (expected version 2)"),
        ("SatSolver", "broken/fixture_broken_no_create.so", "RuntimeError", "Failed to load symbol 'create': "),
        ("SatSolver", "broken/fixture_text.so", "RuntimeError", "Failed to load plugin: "),
        ("SatSolver", "broken/missing.so", "RuntimeError", "Failed to load plugin: "),
        ("SatSolver", "broken/fixture_broken_null_create.so", "RuntimeError", ""),
        ("Plugin", "good/fixture_minimal_NonIncrSatSolver.so", "RuntimeError",
         "implements Korvanel::NonIncrSatSolver but loaded as Korvanel::Plugin"),
    ],
)
def test_dynamic_load_errors(run_python, good, cls, library, error, text):
    result = run_python(
        """
cls = getattr(k, V["cls"])
out(plain=outcome(lambda: cls.dynamic_load(V["path"])),
    with_keyword=outcome(lambda: cls.dynamic_load(V["path"], x=1)))
""",
        cls=cls,
        path=str(good.parent / library),
    )
    for name, message in result.values():
        assert name == error and text in message


@pytest.mark.parametrize("call", ["k.Plugin.from_name(5)", "k.Plugin.dynamic_load(5)",
                                  "k.Plugin.dynamic_load('a\\0b')", "k.Plugin.from_name('nope')"])
def test_refused_first_arguments(run_python, call):
    result = run_python("out(result=outcome(lambda: eval(V['call'])))", call=call)
    expected = "ValueError" if "nope" in call else "TypeError"
    assert result["result"][0] == expected


@pytest.mark.parametrize(
    "library, error, text",
    [
        ("broken/fixture_broken_duplicate_name.so", "RuntimeError",
         "Plugin with the name minimal_SatSolver already loaded from path "),
        ("broken/fixture_broken_null_name.so", "RuntimeError", ""),
        ("good/fixture_minimal_SatSolver.so", "ok", None),
    ],
)
def test_second_library_of_a_registry(run_python, good, library, error, text):
    result = run_python(
        """
k.SatSolver.dynamic_load(V["first"])
out(result=outcome(lambda: type(k.SatSolver.dynamic_load(V["path"])).__name__))
""",
        first=str(good / "fixture_minimal_SatSolver.so"),
        path=str(good.parent / library),
    )
    if error == "ok":
        assert result["result"] == ["ok", "SatSolver"]
    else:
        assert result["result"][0] == error and text in result["result"][1]


def test_failing_setting_stops_and_deletes_the_instance(run_python, good):
    result = run_python(
        """
witness = k.Plugin.dynamic_load(V["path"])
failure = outcome(lambda: k.Plugin.dynamic_load(V["path"], first=1, reject_me=2, third=2**2000))
out(failure=failure, live=witness.get("live"))
""",
        path=str(good / "fixture_settings_recorder.so"),
    )
    assert result["failure"] == ["ValueError", "Rejected setting reject_me"]
    assert result["live"] == 1


def test_default_set_refuses_every_keyword(run_python, good):
    result = run_python(
        """
out(result=outcome(lambda: k.SatSolver.dynamic_load(V["path"], verbose=1)))
""",
        path=str(good / "fixture_minimal_SatSolver.so"),
    )
    assert result["result"] == ["ValueError", "Invalid name verbose"]


def test_bare_library_name_is_left_to_the_loader(run_python, good):
    result = run_python(
        """
import os
os.chdir(V["folder"])
out(bare=outcome(lambda: k.SatSolver.dynamic_load("fixture_cadical.so")),
    relative=outcome(lambda: type(k.SatSolver.dynamic_load("./fixture_cadical.so")).__name__))
""",
        folder=str(good),
    )
    assert result["bare"][0] == "RuntimeError"
    assert result["bare"][1].startswith("Failed to load plugin: fixture_cadical.so: ")
    assert result["relative"] == ["ok", "SatSolver"]


# Run as a separate process: sends a signal to a process whose open waits with the interpreter lock held, then,
# if asked to, opens the FIFO and writes a file that is no library.
_SIGNAL_LATER = """
import os, signal, sys, time
signal.alarm(10)
pid, name, path, write = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4] == "write"
time.sleep(0.3)
os.kill(pid, getattr(signal, name))
if write:
    time.sleep(0.3)  # an open that the signal cut short has returned by now
    with open(path, "wb") as fifo:
        fifo.write(b"no library")
"""


@pytest.mark.parametrize("call, failure", [("dynamic_load", "Failed to load plugin: "),
                                           ("read_interface_info", "Failed to load shared library: ")])
@pytest.mark.parametrize("signal_name, solve_first, raised", [
    ("SIGINT", False, "KeyboardInterrupt"),
    ("SIGUSR1", False, None),  # a handler that returns: the open goes on
    ("SIGINT", True, None),  # kept for the next solve: the open goes on
])
def test_a_signal_while_the_loader_waits_on_a_fifo(run_python, good, tmp_path, call, failure, signal_name,
                                                   solve_first, raised):
    folder = tmp_path / "fifo"
    folder.mkdir()
    result = run_python(
        """
import os, signal, subprocess, sys
path = os.path.join(V["folder"], "library.so")
os.mkfifo(path)
signal.signal(signal.SIGUSR1, lambda *_: None)
solver = k.SatSolver.dynamic_load(V["solver"])
if V["solve_first"]:
    solver.solve()
helper = subprocess.Popen([sys.executable, "-c", V["helper"], str(os.getpid()), V["signal"], path,
                           "wait" if V["raised"] else "write"])
load = {"dynamic_load": k.SatSolver.dynamic_load, "read_interface_info": k.read_interface_info}[V["call"]]
result = outcome(lambda: load(path))
helper.kill()
helper.wait()
out(result=result, path=path, next_solve=outcome(solver.solve))
""",
        timeout=30, folder=str(folder), helper=_SIGNAL_LATER, signal=signal_name, call=call,
        solver=str(good / "fixture_minimal_SatSolver.so"), solve_first=solve_first, raised=raised,
    )
    if raised:
        assert result["result"] == [raised, ""]
    else:
        name, message = result["result"]
        assert name == "RuntimeError" and message.startswith(failure + result["path"] + ": ")
        assert "Interrupted" not in message, message
    assert result["next_solve"][0] == ("KeyboardInterrupt" if solve_first else "ok")
