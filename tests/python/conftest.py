"""Shared fixtures for the tests of the _korvanel_ext module.

Plug-in fixtures are found below the CMake build folder named by
KORVANEL_TEST_BUILD_DIR. Anything that touches process-wide state (plug-in
registries, the environment, signals) runs in a fresh interpreter through
`run_python`.
"""
import json
import os
import pathlib
import subprocess
import sys
import textwrap

import pytest

_HERE = pathlib.Path(__file__).resolve().parent

_PRELUDE = """\
import json, sys
import _korvanel_ext as k
V = json.loads(sys.argv[1])

def outcome(fn):
    try:
        return ["ok", fn()]
    except BaseException as error:
        return [type(error).__name__, str(error)]

def out(**results):
    print(json.dumps(results))
"""


def _fixture_dir(kind):
    build = os.environ.get("KORVANEL_TEST_BUILD_DIR")
    if not build:
        pytest.skip("KORVANEL_TEST_BUILD_DIR is not set")
    path = pathlib.Path(build) / "tests" / "plugins" / kind
    if not path.is_dir():
        pytest.skip(f"fixture plug-ins not built in {path}")
    return path


@pytest.fixture
def good():
    """The folder of the working fixture plug-ins."""
    return _fixture_dir("good")


@pytest.fixture
def broken():
    """The folder of the fixture libraries that fail a check."""
    return _fixture_dir("broken")


@pytest.fixture
def plugin_env(tmp_path):
    """An environment whose plug-in search path holds only empty temporary folders."""
    env = dict(os.environ)
    for name in ("home", "data", "dirs"):
        (tmp_path / name).mkdir()
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(_HERE), env.get("PYTHONPATH")]))
    env.update(
        HOME=str(tmp_path / "home"),
        XDG_DATA_HOME=str(tmp_path / "data"),
        XDG_DATA_DIRS=str(tmp_path / "dirs"),
        KORVANEL_PLUGINS_PATH="",
    )
    return env


@pytest.fixture
def run_python(plugin_env):
    """Runs a script in a fresh interpreter and returns the JSON it printed last.

    The script sees the module as `k`, the keyword values as the dict `V`, and
    the helpers `outcome(fn)` ([exception name, text] or ["ok", result]) and
    `out(**results)`; it can import the helper modules of this folder. With
    `stderr=True` the result also holds the standard error text as "stderr".
    A script that runs longer than `timeout` seconds fails the test.
    """

    def run(script, env=None, stderr=False, timeout=120, **values):
        completed = subprocess.run(
            [sys.executable, "-c", _PRELUDE + textwrap.dedent(script), json.dumps(values)],
            env=env or plugin_env,
            capture_output=True,
            text=True,
            timeout=timeout,
        )
        assert completed.returncode == 0, completed.stderr
        result = json.loads(completed.stdout.strip().splitlines()[-1])
        if stderr:
            result["stderr"] = completed.stderr
        return result

    return run
