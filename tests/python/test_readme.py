"""The examples of README.md run as written.

The code is taken from the README's own fenced blocks, so that the README and
what is tested cannot drift apart.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


def section(title):
    text = (ROOT / "README.md").read_text()
    start = text.index(f"\n## {title}\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def fenced(text, language):
    """The fenced blocks of one language, in order."""
    return re.findall(rf"^```{language}\n(.*?)^```$", text, re.S | re.M)


def expected_output(code):
    """What the README says the last print shows: its trailing comment."""
    line = next(line for line in reversed(code.splitlines()) if line.startswith("print("))
    return line.split("#", 1)[1].strip()


def expected_outputs(code):
    """What the README says each print shows: the trailing comments, in order."""
    return [line.rsplit("  # ", 1)[1].strip() for line in code.splitlines() if line.strip().startswith("print(")]


def run(command, cwd, env):
    completed = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=120)
    assert completed.returncode == 0, completed.stderr
    return completed.stdout.splitlines()


def test_first_look_runs_with_the_plugins_path_it_names(plugin_env, good, tmp_path):
    text = section("A first look")
    exports = re.findall(r"^\s+export KORVANEL_PLUGINS_PATH=\$PWD/(\S+)$", text, re.M)
    assert len(exports) == 1
    folder = ROOT / exports[0]
    if folder.resolve() != good.resolve():
        pytest.skip(f"the fixtures were built elsewhere ({good})")
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(folder)
    [code] = fenced(text, "python")
    # Run where a user would, in a folder of their own: it leaves nothing there.
    cwd, scratch = tmp_path / "cwd", tmp_path / "tmp"
    cwd.mkdir()
    scratch.mkdir()
    plugin_env["TMPDIR"] = str(scratch)
    lines = run([sys.executable, "-c", code], cwd, plugin_env)
    assert lines[0] in ("True [1, -2, 3]", "True [-1, 2, -3]")  # the two models of its formula
    assert len(lines) == 2 and lines[1].startswith("[")
    assert os.listdir(cwd) == []


def test_modelling_examples_print_what_their_comments_say(plugin_env, tmp_path):
    blocks = fenced(section("Modelling"), "python")
    assert len(blocks) == 2
    for code in blocks:
        assert run([sys.executable, "-c", code], tmp_path, plugin_env) == expected_outputs(code)


def test_python_plugin_pitfalls_are_as_described():
    text = " ".join(section("Plug-ins").split())
    for message in ("attempted to access an uninitialized instance", "incompatible function arguments",
                    "tried to call a pure virtual function"):
        assert f'"{message}"' in text
    import _korvanel_ext as k
    m = k.modelling

    class WithoutSuperInit(k.ClauseContainer):
        def __init__(self):
            self.received = []

        def add_clause(self, clause):
            self.received.append(clause)

    with pytest.warns(RuntimeWarning, match="attempted to access an uninitialized instance"):
        with pytest.raises(TypeError, match="incompatible function arguments"):
            m.add_to_container(m.Bool("x"), m.to_cnf, WithoutSuperInit(), m.DimacsVariablePool())

    class Defined(k.ClauseContainer):
        def __init__(self):
            super().__init__()
            self.received = []

        def add_clause(self, clause):
            self.received.append(clause)

    class Undefined(k.ClauseContainer):
        pass

    defined, undefined, on_instance = Defined(), Undefined(), []
    defined.add_clause = undefined.add_clause = on_instance.append
    with pytest.raises(RuntimeError, match="tried to call a pure virtual function"):
        m.add_to_container(m.Bool("x"), m.to_cnf, undefined, m.DimacsVariablePool())
    assert on_instance == []
    m.add_to_container(m.Bool("x"), m.to_cnf, defined, m.DimacsVariablePool())
    assert defined.received == [] and on_instance == [[1]]


@pytest.mark.skipif(shutil.which("g++") is None, reason="no C++ compiler")
def test_plugin_example_builds_and_loads_by_path_and_by_name(plugin_env, tmp_path):
    text = section("Plug-ins")
    [source] = fenced(text, "cpp")
    [commands] = fenced(text, "sh")
    [usage] = fenced(text, "python")
    (tmp_path / "brute_force.cpp").write_text(source)
    plugin_env["PATH"] = os.pathsep.join([os.path.dirname(sys.executable), plugin_env["PATH"]])
    assert run(["bash", "-ec", commands], tmp_path, plugin_env) == ["True", "True"]
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(tmp_path)
    assert run([sys.executable, "-c", usage], tmp_path, plugin_env) == [expected_output(usage)]
