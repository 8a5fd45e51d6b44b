"""A write whose path is slow to look up (a network or FUSE file system) leaves other Python threads running."""
import os

import pytest


@pytest.mark.skipif(os.geteuid() != 0 or not os.path.exists("/dev/fuse"), reason="mounts a FUSE file system as root")
def test_other_threads_run_while_a_write_looks_its_path_up(run_python, tmp_path):
    # The look-up waits until the calling thread, which needs the lock to go on, releases it; on a write that held
    # the lock meanwhile, it would wait out the file system's 20 s instead.
    (tmp_path / "slow").mkdir()
    (tmp_path / "real").mkdir()
    r = run_python(
        """
import os, threading, slow_folder
try:
    slow_folder.private_mounts()
    folder = slow_folder.SlowFolder(V["slow"], V["real"], 20)
except OSError as error:
    out(skip=str(error))
    raise SystemExit
formula = k.CnfFormula()
formula.add_clauses([[1, -2], [2, 3]])
with folder:
    write = threading.Thread(target=k.write_cnf, args=(formula, os.path.join(V["slow"], "out.cnf")))
    write.start()
    name = folder.looked_up()
    folder.release()
    answer = folder.answered()
    write.join()
copy = k.CnfFormula()
k.load_cnf(os.path.join(V["real"], "out.cnf"), copy)
out(name=name, answer=answer, same=copy.clauses() == formula.clauses())
""",
        slow=str(tmp_path / "slow"),
        real=str(tmp_path / "real"),
    )
    if "skip" in r:
        pytest.skip(f"cannot mount a FUSE file system here: {r['skip']}")
    assert r == {"name": "out.cnf", "answer": "released", "same": True}
