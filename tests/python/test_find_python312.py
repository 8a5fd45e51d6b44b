"""scripts/find-python312.sh finds CPython 3.12 or says why it did not.

The search runs on fake interpreters in a temporary folder, with PATH and
PYENV_ROOT pointing there: the machine's own Python and .venv stay out of it.
"""
import os
import pathlib
import shutil
import subprocess

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "find-python312.sh"
FIXED_PLACES = ("/usr/local/bin/python3.12", "/usr/bin/python3.12")

PATH_BIN = "bin/python3.12"
PYENV_BIN = "pyenv/versions/3.12.0/bin/python3.12"


@pytest.mark.skipif(any(os.path.exists(place) for place in FIXED_PLACES),
                    reason="a python3.12 in a fixed place of the search would be found")
@pytest.mark.parametrize("fakes, found, wrong", [
    ({}, None, []),
    ({PATH_BIN: "3.11.9"}, None, [PATH_BIN]),
    ({PYENV_BIN: "3.13.1"}, None, [PYENV_BIN]),
    ({PATH_BIN: "3.11.9", PYENV_BIN: "3.13.1"}, None, [PATH_BIN, PYENV_BIN]),
    ({PATH_BIN: "3.11.9", PYENV_BIN: "3.12.0"}, PYENV_BIN, []),
    ({PATH_BIN: "3.12.4", PYENV_BIN: "3.12.0"}, PATH_BIN, []),
])
def test_search_finds_3_12_or_names_the_wrong_versions(tmp_path, fakes, found, wrong):
    (tmp_path / "bin").mkdir()
    (tmp_path / "pyenv").mkdir()
    for name, version in fakes.items():
        fake = tmp_path / name
        fake.parent.mkdir(parents=True, exist_ok=True)
        fake.write_text(f"#!/bin/sh\necho {version}\n")
        fake.chmod(0o755)
    env = {"PATH": str(tmp_path / "bin"), "PYENV_ROOT": str(tmp_path / "pyenv")}
    completed = subprocess.run([shutil.which("bash"), str(SCRIPT)], cwd=tmp_path, env=env, capture_output=True,
                               text=True, timeout=60)
    if found:
        assert (completed.returncode, completed.stdout, completed.stderr) == (0, f"{tmp_path / found}\n", "")
        return
    assert (completed.returncode, completed.stdout) == (1, "")
    looked_for = (f"Looked for: python3.12 on PATH, {tmp_path}/pyenv/versions/3.12*/bin/python3.12, "
                  f"/usr/local/bin/python3.12, /usr/bin/python3.12.\n"
                  "Install CPython 3.12 with its venv module, then run this again:")
    if wrong:
        named = ", ".join(f"{tmp_path / name} is Python {fakes[name]}" for name in wrong)
        first = f"Wrong Python version found: {named}; CPython 3.12 is needed. "
    else:
        first = "CPython 3.12 not found. "
    assert completed.stderr.startswith(first + looked_for), completed.stderr
