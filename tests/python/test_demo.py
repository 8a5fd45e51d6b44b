"""The demonstration script runs end to end."""
import os
import pathlib
import subprocess
import sys

DEMO = pathlib.Path(__file__).resolve().parents[2] / "examples" / "demo.py"


def test_demo(plugin_env, good, tmp_path):
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(good)
    completed = subprocess.run([sys.executable, str(DEMO), str(tmp_path / "out")], env=plugin_env,
                               capture_output=True, text=True, timeout=120)
    assert completed.returncode == 0, completed.stderr
    lines = completed.stdout.splitlines()
    assert any("-> unsatisfiable" in line for line in lines)
    assert any(line.startswith("MaxSAT meeting rooms: OPTIMAL, cost 5 ") for line in lines)
    assert sum("KeyboardInterrupt('Interrupted')" in line for line in lines) == 2
    assert len(os.listdir(tmp_path / "out")) == 5


def test_demo_without_a_folder_leaves_nothing_behind(plugin_env, good, tmp_path):
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(good)
    scratch = tmp_path / "tmp"
    scratch.mkdir()
    plugin_env["TMPDIR"] = str(scratch)
    completed = subprocess.run([sys.executable, str(DEMO)], env=plugin_env, capture_output=True, text=True,
                               timeout=120)
    assert completed.returncode == 0, completed.stderr
    assert "(removed at the end)" in completed.stdout
    assert os.listdir(scratch) == []
