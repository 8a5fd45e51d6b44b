"""The file functions on pipes, under Ctrl-C, with long lines and with input that used to be mishandled.

Everything that involves signals, FIFOs or memory limits runs in a fresh interpreter (`run_python`), whose
alarm ends a hang as a failure.
"""
import bz2
import gzip
import lzma
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import pytest

import _korvanel_ext as k


def _files_folder(tmp_path):
    """An empty folder of the test for a script's FIFOs and files (tmp_path also holds run_python's folders)."""
    folder = tmp_path / "files"
    folder.mkdir()
    return str(folder)


# A solver whose solve installs the interrupt watch's own signal handlers.
_SOLVER = """
class Solver(k.NonIncrSatSolver):
    def max_var(self): return 0
    def set_minimum_var(self, var): pass
    def add_clause(self, clause): pass
    def model(self): return []
    def solve(self, assumptions, budget): return True
"""

_FIFO_HELPERS = """
import os, signal, threading, time, zlib
signal.alarm(20)
folder = V["folder"]

def fifo(name):
    path = os.path.join(folder, name)
    os.mkfifo(path)
    return path

def threads():
    return len(os.listdir("/proc/self/task"))

def threads_after(before):
    # Threads beyond `before` that are still there after half a second.
    deadline = time.monotonic() + 0.5
    while threads() > before and time.monotonic() < deadline:
        time.sleep(0.01)
    return threads() - before

def gzip_head(text):
    # A gzip stream cut after a flush: it decodes to `text` and waits for more.
    packer = zlib.compressobj(wbits=31)
    return packer.compress(text) + packer.flush(zlib.Z_SYNC_FLUSH)

def interrupt_after(seconds):
    timer = threading.Timer(seconds, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    return timer

def timed(call):
    start = time.monotonic()
    result = outcome(call)
    return result, round(time.monotonic() - start, 2)
"""


def test_a_fifo_written_by_a_thread_of_the_same_process_loads(run_python, tmp_path):
    r = run_python(
        _FIFO_HELPERS
        + """
text = b"p cnf 3 2\\n1 -2 0\\n2 3 0\\n" + b"c padding\\n" * 50000
results = {}
for name, data in [("plain", text), ("gzip", zlib.compress(text, wbits=31))]:
    path = fifo(name)
    def feed():
        with open(path, "wb") as writer:
            for start in range(0, len(data), 1000):
                writer.write(data[start:start + 1000])
    feeder = threading.Thread(target=feed)
    feeder.start()
    formula = k.CnfFormula()
    k.load_cnf(path, formula)
    feeder.join()
    results[name] = formula.clauses()
out(**results)
""",
        folder=_files_folder(tmp_path),
    )
    assert r == {"plain": [[1, -2], [2, 3]], "gzip": [[1, -2], [2, 3]]}


def test_ctrl_c_ends_a_load_waiting_on_a_fifo(run_python, tmp_path):
    r = run_python(
        _FIFO_HELPERS
        + """
head = b"p cnf 2 2\\n1 2 0\\n-1 "
results = {}
before = threads()
for name, data in [("plain", head), ("gzip", gzip_head(head)), ("nothing", b"")]:
    path = fifo(name)
    writer = []
    def open_and_write():
        # Writes `data` once the load has opened the FIFO, then keeps it open.
        writer.append(os.open(path, os.O_WRONLY))
        os.write(writer[0], data)
    opener = threading.Thread(target=open_and_write)
    opener.start()
    formula = k.CnfFormula()
    timer = interrupt_after(0.3)
    result, seconds = timed(lambda: k.load_cnf(path, formula))
    timer.join()
    opener.join()
    os.close(writer[0])
    results[name] = [result, seconds, formula.clauses(), threads_after(before)]
out(**results)
""",
        folder=_files_folder(tmp_path),
    )
    for name, (result, seconds, clauses, extra_threads) in r.items():
        assert result[0] == "KeyboardInterrupt", name
        assert seconds < 1.0, name
        assert extra_threads == 0, name
    assert r["plain"][2] == [[1, 2]]  # the clause delivered before Ctrl-C stays


def test_ctrl_c_ends_a_write_waiting_on_a_pipe(run_python, tmp_path):
    r = run_python(
        _FIFO_HELPERS
        + """
formula = k.CnfFormula()
formula.add_clauses([[i, -i - 1, i + 2] for i in range(1, 100000)])
weighted = k.WcnfFormula()
for i in range(1, 100000):
    weighted.add_clause([i, -i - 1], i)
full = fifo("full")
reader = os.open(full, os.O_RDONLY | os.O_NONBLOCK)  # never reads: the pipe fills up
calls = {
    "cnf": lambda: k.write_cnf(formula, full),
    "cnf_gzip": lambda: k.write_cnf(formula, full, k.CompressionFormat.GZIP),
    "wcnf": lambda: k.write_wcnf(weighted, full, format="original"),
    "no_reader": lambda: k.write_cnf(formula, fifo("unread")),
}
results = {}
for name, call in calls.items():
    interrupt_after(0.3)
    results[name] = timed(call)
out(**results)
""",
        folder=_files_folder(tmp_path),
    )
    for name, (result, seconds) in r.items():
        assert result[0] == "KeyboardInterrupt", name
        assert seconds < 1.0, name


def test_after_the_first_solve_ctrl_c_during_a_load_is_left_to_the_next_solve(run_python, tmp_path):
    r = run_python(
        _FIFO_HELPERS
        + _SOLVER
        + """

first = outcome(lambda: k.NonIncrSatSolver.solve(Solver()))  # installs the watch's own handlers
path = fifo("late")
def feed():
    with open(path, "wb") as writer:
        time.sleep(0.2)
        os.kill(os.getpid(), signal.SIGINT)
        time.sleep(0.2)
        writer.write(b"p cnf 1 1\\n1 0\\n")
feeder = threading.Thread(target=feed)
feeder.start()
formula = k.CnfFormula()
loaded = outcome(lambda: k.load_cnf(path, formula))
feeder.join()
out(first=first, loaded=loaded, clauses=formula.clauses(), next=outcome(lambda: k.NonIncrSatSolver.solve(Solver())))
""",
        folder=_files_folder(tmp_path),
    )
    assert r["first"] == ["ok", True]
    assert r["loaded"] == ["ok", None] and r["clauses"] == [[1]]
    assert r["next"] == ["KeyboardInterrupt", "Interrupted"]


_READERS_LOCK = """
import fcntl, os, sys
os.setgroups([])
os.setgid(int(sys.argv[2]))
os.setuid(int(sys.argv[2]))
held = open(sys.argv[1], "rb")  # its user may only read the file
fcntl.lockf(held, fcntl.LOCK_SH)
print("locked", flush=True)
sys.stdin.read()  # until the test ends
"""


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root: a reader and a writer of other users")
def test_a_readers_lock_never_makes_a_write_wait_after_a_solve(run_python):
    writer, reader = 65534, 4243
    with tempfile.TemporaryDirectory() as top:
        os.chmod(top, 0o755)
        folder = os.path.join(top, "folder")  # the writer may not add names here: the write copies
        os.mkdir(folder, 0o755)
        path = os.path.join(folder, "formula.cnf")
        with open(path, "w") as earlier:
            earlier.write("p cnf 1 1\n1 0\n")
        os.chown(path, writer, writer)
        os.chmod(path, 0o644)
        inode = os.stat(path).st_ino
        holder = subprocess.Popen([sys.executable, "-c", _READERS_LOCK, path, str(reader)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            assert holder.stdout.readline() == "locked\n"
            r = run_python(
                _SOLVER
                + """
import os, time

os.setgroups([])
os.setgid(V["writer"])
os.setuid(V["writer"])
solved = outcome(lambda: k.NonIncrSatSolver.solve(Solver()))  # Ctrl-C is the next solve's from now on
formula = k.CnfFormula()
formula.add_clauses([[1, -2], [2]])
start = time.monotonic()
written = outcome(lambda: k.write_cnf(formula, V["path"]))
out(solved=solved, written=written, seconds=time.monotonic() - start)
""",
                timeout=20,
                writer=writer,
                path=path,
            )
        finally:
            holder.communicate(timeout=10)
        assert r["solved"] == ["ok", True]
        assert r["written"] == ["ok", None] and r["seconds"] < 5
        with open(path) as written:
            assert written.read() == "p cnf 2 2\n1 -2 0\n2 0\n"
        assert os.stat(path).st_ino == inode  # copied into the earlier file


def _threads():
    return len(os.listdir("/proc/self/task"))


def test_an_exception_of_the_container_ends_the_load_and_its_thread(tmp_path):
    class Failing(k.ClauseContainer):
        def __init__(self):
            super().__init__()
            self.received = 0

        def max_var(self):
            return 0

        def set_minimum_var(self, var):
            pass

        def add_clause(self, clause):
            self.received += 1
            if self.received == 50000:
                raise ValueError("no more")

    path = tmp_path / "formula.cnf.zst"
    formula = k.CnfFormula()
    formula.add_clauses([[i, -i - 1] for i in range(1, 200000)])
    k.write_cnf(formula, path, k.CompressionFormat.ZSTD)
    before = _threads()
    container = Failing()
    with pytest.raises(ValueError, match="^no more$"):
        k.load_cnf(path, container)
    assert container.received == 50000
    assert _threads() == before


def test_a_write_while_another_thread_adds_clauses_writes_a_consistent_file(tmp_path):
    formula = k.CnfFormula()
    formula.add_clauses([[i, -i - 1, i + 2] for i in range(1, 200000)])
    original = formula.clauses()
    stop = threading.Event()

    def grow():
        while not stop.is_set() and formula.num_clauses() < 1000000:
            formula.add_clause([1, -2, 3])

    grower = threading.Thread(target=grow)
    grower.start()
    try:
        path = tmp_path / "growing.cnf.gz"
        k.write_cnf(formula, path, k.CompressionFormat.GZIP)
    finally:
        stop.set()
        grower.join()
    back = k.CnfFormula()
    k.load_cnf(path, back)  # strict: the header counts what the file holds
    assert back.clauses()[: len(original)] == original


def _repeated_gzip(head, byte, mebibytes, tail):
    """A small gzip file (concatenated members) whose text is `head`, a line of
    `mebibytes` MiB of `byte`, then `tail`."""
    member = gzip.compress(byte * (1 << 20))
    return gzip.compress(head) + member * mebibytes + gzip.compress(tail)


@pytest.mark.parametrize(
    "head, byte, tail, strict, expected",
    [
        # Digits beyond any 64-bit number are invalid as soon as they are read.
        (b"p cnf 1 1\n", b"1", b"\n", True, ["RuntimeError", "Invalid character found"]),
        (b"p cnf 1 1\n", b"1", b"\n", False, ["RuntimeError", "Invalid character found"]),
        # One token of zeros (the literal 0) and a line of blanks stream through.
        (b"p cnf 0 1\n", b"0", b"\n", True, ["ok", [[]]]),
        (b"p cnf 1 1\n1", b" ", b" 0\n", True, ["ok", [[1]]]),
    ],
)
def test_a_long_line_needs_memory_for_a_few_blocks_only(run_python, tmp_path, head, byte, tail, strict, expected):
    path = tmp_path / "line.cnf.gz"
    path.write_bytes(_repeated_gzip(head, byte, 256, tail))
    r = run_python(
        """
import resource
size = int(open("/proc/self/status").read().split("VmSize:")[1].split()[0]) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + (256 << 20), resource.RLIM_INFINITY))
formula = k.CnfFormula()
def load():
    k.load_cnf(V["path"], formula, V["strict"])
    return formula.clauses()
out(result=outcome(load))
""",
        path=str(path),
        strict=strict,
    )
    assert r["result"] == expected


@pytest.mark.parametrize("compression", list(k.CompressionFormat))
def test_the_literal_0_is_refused_before_the_file_is_touched(tmp_path, compression):
    path = tmp_path / "kept"
    path.write_text("old\n")
    formula = k.CnfFormula()
    formula.add_clauses([[1, 2], [1, 0, 2]])
    with pytest.raises(ValueError, match=r"^The clause at index 1 holds the literal 0"):
        k.write_cnf(formula, path, compression)
    weighted = k.WcnfFormula()
    weighted.add_clause([3], 5)
    weighted.add_clause([1, 2])
    weighted.add_clause([0])
    for form in ("revised", "original"):
        with pytest.raises(ValueError, match=r"^The hard clause at index 1 holds the literal 0"):
            k.write_wcnf(weighted, path, compression, form)
    soft = k.WcnfFormula()
    soft.add_clause([1], 2)
    soft.add_clause([-4, 0], 3)
    with pytest.raises(ValueError, match=r"^The soft clause at index 1 holds the literal 0"):
        k.write_wcnf(soft, tmp_path / "new", compression)
    assert path.read_text() == "old\n" and not (tmp_path / "new").exists()


def test_a_small_compressed_file_is_decompressed_without_the_lock(tmp_path):
    # Under 64 KiB of bzip2 (concatenated streams) that expand to 256 MiB of comments.
    line = bz2.compress(b"c " + b"x" * ((1 << 20) - 3) + b"\n")
    path = tmp_path / "bomb.cnf.bz2"
    path.write_bytes(bz2.compress(b"p cnf 1 1\n") + line * 256 + bz2.compress(b"1 0\n"))
    assert path.stat().st_size <= 64 * 1024
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    formula = k.CnfFormula()
    try:
        start = time.monotonic()
        k.load_cnf(path, formula)
        end = time.monotonic()
    finally:
        stop.set()
        ticker.join()
    assert formula.clauses() == [[1]]
    assert sum(start < t < end for t in ticks) >= 10  # the other thread ran meanwhile


def _xz_with_dictionary(text, dict_byte):
    """An xz file of `text` whose block header announces the LZMA2 dictionary
    size coded by `dict_byte` (31: 192 MiB), with the header's CRC32 fixed."""
    data = bytearray(lzma.compress(text, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC32))
    size = (data[12] + 1) * 4
    flags, position = data[13], 14
    for present in (flags & 0x40, flags & 0x80):  # compressed and uncompressed sizes, as varints
        if present:
            while data[position] & 0x80:
                position += 1
            position += 1
    assert data[position] == 0x21 and data[position + 1] == 1  # LZMA2, one property byte
    data[position + 2] = dict_byte
    data[12 + size - 4 : 12 + size] = zlib.crc32(bytes(data[12 : 12 + size - 4])).to_bytes(4, "little")
    return bytes(data)


def test_xz_beyond_the_decoder_memory_limit_says_so(tmp_path):
    path = tmp_path / "big-dictionary.cnf"
    path.write_bytes(_xz_with_dictionary(b"p cnf 1 1\n1 0\n", 31))
    with pytest.raises(RuntimeError) as raised:
        k.load_cnf(path, k.CnfFormula())
    assert str(raised.value) == f"xz data in '{path}' needs more than 100 MiB of decoder memory"
    path.write_bytes(_xz_with_dictionary(b"p cnf 1 1\n1 0\n", 20))  # 2 MiB: within the limit
    formula = k.CnfFormula()
    k.load_cnf(path, formula)
    assert formula.clauses() == [[1]]


@pytest.mark.parametrize(
    "content, strict, expected",
    [
        # A line of blanks is an empty line; a carriage return ends a line as a
        # line feed does, and CR LF is one line end.
        (b"p wcnf 2 2 9\r\n9 1 2 0\r\n\r\n3 -1 0\r\n", True, ["ok", [[1, 2]], [(3, [-1])]]),
        (b"p wcnf 2 2 9\r\n9 1 2 0\r\n\r\n3 -1 0\r\n", False, ["ok", [[1, 2]], [(3, [-1])]]),
        (b"p wcnf 2 2 9\r9 1 2 0\r3 -1 0\r", True, ["ok", [[1, 2]], [(3, [-1])]]),
        (b"p wcnf 2 2 9\r9 1 2 0\r3 -1 0\r", False, ["ok", [[1, 2]], [(3, [-1])]]),
        # A weight is plain decimal digits; leniently a leading "+" is taken too.
        # Nothing is cut or wrapped, and a last clause without its 0 is an error.
        (b"h 1 0\n-1 2 0\n", True, ["ValueError", "Invalid weight -1"]),
        (b"h 1 0\n-1 2 0\n", False, ["ValueError", "Invalid weight -1"]),
        (b"5x 1 0\n", True, ["ValueError", "Invalid weight 5x"]),
        (b"5x 1 0\n", False, ["ValueError", "Invalid weight 5x"]),
        (b"p wcnf 2 2 9\n9 1 0\n-3 2 0\n", False, ["ValueError", "Invalid weight -3"]),
        (b"-3 2 0\n", False, ["ValueError", "Invalid weight -3"]),
        (b"p wcnf 2 1 9\n2.9 1 0\n", False, ["ValueError", "Invalid weight 2.9"]),
        (b"2.9 1 0\n", False, ["ValueError", "Invalid weight 2.9"]),
        (b"p wcnf 2 1 9\n1e3 1 0\n", False, ["ValueError", "Invalid weight 1e3"]),
        (b"1e3 1 0\n", False, ["ValueError", "Invalid weight 1e3"]),
        (b"p wcnf 2 2 9\n+5 1 0\n007 2 0\n", False, ["ok", [], [(5, [1]), (7, [2])]]),
        (b"+5 1 0\n007 2 0\n", False, ["ok", [], [(5, [1]), (7, [2])]]),
        (b"p wcnf 3 2 9\n9 1 -2 0\n2 2 3", False, ["RuntimeError", "The last clause is not terminated by 0"]),
        (b"h 1 -2 0\n2 2 3\n", False, ["RuntimeError", "The last clause is not terminated by 0"]),
    ],
)
def test_wcnf_blank_lines_and_weights(tmp_path, content, strict, expected):
    path = tmp_path / "formula.wcnf"
    path.write_bytes(content)
    formula = k.WcnfFormula()
    try:
        k.load_wcnf(path, formula, strict)
        result = ["ok", formula.hard_clauses(), formula.soft_clauses()]
    except (ValueError, RuntimeError) as error:
        result = [type(error).__name__, str(error)]
    assert result == expected


@pytest.mark.parametrize(
    "content, expected",
    [
        (b"p cnf 3 2\n1 -2 0\n2 3", ["RuntimeError", "The last clause is not terminated by 0"]),
        (b"p cnf 3 2\n1 -2 0\n2 3 \n", ["RuntimeError", "The last clause is not terminated by 0"]),
        (b"c old tool\rp cnf 3 3\r1 -2 0\r2\r3 0\r0\r", ["ok", [[1, -2], [2, 3], []]]),
        (b"p cnf 2147483648 1\n2147483648 1 0\n", ["ok", [[2**31, 1]]]),
        (b"p cnf 4294967296 1\n1 4294967296\n0\n", ["ok", [[1, 2**32]]]),
        (b"p cnf 9223372036854775807 1\n9223372036854775807 1 0\n", ["ok", [[2**63 - 1, 1]]]),
        (b"p cnf 9223372036854775807 1\n1 -9223372036854775807\n0\n", ["ok", [[1, -(2**63 - 1)]]]),
        (b"p cnf 1 1\n1 9223372036854775808\n0\n", ["RuntimeError", "Invalid character found"]),
        (b"p cnf 1 1\n1 -9223372036854775809 0\n", ["RuntimeError", "Invalid character found"]),
    ],
)
def test_a_lenient_cnf_read_takes_the_clauses_as_the_strict_read_does(tmp_path, content, expected):
    path = tmp_path / "formula.cnf"
    path.write_bytes(content)
    results = []
    for strict in (True, False):
        formula = k.CnfFormula()
        try:
            k.load_cnf(path, formula, strict)
            results.append(["ok", formula.clauses()])
        except RuntimeError as error:
            results.append([type(error).__name__, str(error)])
    assert results == [expected, expected]


_WRITE_HELPERS = """
import os, signal, threading, time
signal.alarm(60)
folder = V["folder"]

def listing():
    return sorted(os.listdir(folder))

def weighted(count):
    # A revised WCNF of `count` soft clauses over distinct literals, as a prefix of it would read.
    path = os.path.join(folder, "source")
    with open(path, "wb") as source:
        source.write(b"".join(b"%d %d -%d %d 0\\n" % (i % 7 + 1, i + 10**5, i + 2 * 10**5, i + 3 * 10**5)
                              for i in range(count)))
    formula = k.WcnfFormula()
    k.load_wcnf(path, formula)
    os.remove(path)
    return formula

def read_back(path):
    formula = k.WcnfFormula()
    k.load_wcnf(path, formula)
    return [formula.hard_clauses(), formula.soft_clauses()]

small = k.WcnfFormula()
small.add_clause([1, -2])
small.add_clause([3], 4)
"""


def test_a_write_ended_by_ctrl_c_leaves_the_earlier_file_or_none(run_python, tmp_path):
    r = run_python(
        _WRITE_HELPERS
        + """
big = weighted(1500000)
results = {}
for compression in ["GZIP", "BZIP2", "XZ", "ZSTD"]:
    kept, fresh = os.path.join(folder, "kept.wcnf"), os.path.join(folder, "fresh.wcnf")
    k.write_wcnf(small, kept)
    outcomes = []
    for target in (kept, fresh):
        threading.Timer(0.02, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
        outcomes.append(outcome(lambda: k.write_wcnf(big, target, k.CompressionFormat[compression]))[0])
    results[compression] = [outcomes, read_back(kept), listing()]
    os.remove(kept)
out(**results)
""",
        folder=_files_folder(tmp_path),
    )
    for compression, (outcomes, kept, names) in r.items():
        assert outcomes == ["KeyboardInterrupt", "KeyboardInterrupt"], compression
        assert kept == [[[1, -2]], [[4, [3]]]], compression
        assert names == ["kept.wcnf"], compression


@pytest.mark.parametrize("compression", ["NONE", "GZIP"])
def test_a_failed_write_leaves_the_earlier_file_or_none(run_python, compression, tmp_path):
    r = run_python(
        _WRITE_HELPERS
        + """
import resource
big = weighted(200000)
kept, fresh = os.path.join(folder, "kept.wcnf"), os.path.join(folder, "fresh.wcnf")
k.write_wcnf(small, kept)
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, resource.RLIM_INFINITY))  # writes beyond 1 MiB fail
results = [outcome(lambda: k.write_wcnf(big, target, k.CompressionFormat[V["compression"]])) for target in (kept, fresh)]
out(results=results, kept=read_back(kept), names=listing())
""",
        compression=compression,
        folder=_files_folder(tmp_path),
    )
    for name, message in r["results"]:
        assert name == "RuntimeError" and message.startswith("Error writing '") and "File too large" in message
    assert r["kept"] == [[[1, -2]], [[4, [3]]]]
    assert r["names"] == ["kept.wcnf"]


def test_ctrl_c_leaves_a_fifo_reader_a_truncated_stream(run_python, tmp_path):
    r = run_python(
        _FIFO_HELPERS
        + _WRITE_HELPERS
        + """
big = weighted(1000000)
results = {}
for compression in ["GZIP", "BZIP2", "XZ", "ZSTD"]:
    path = fifo(compression)
    received = bytearray()
    def read_all():
        with open(path, "rb") as reader:
            while chunk := reader.read(65536):
                received.extend(chunk)
    reader = threading.Thread(target=read_all)
    reader.start()
    interrupt_after(0.02)
    written = outcome(lambda: k.write_wcnf(big, path, k.CompressionFormat[compression]))[0]
    reader.join()
    copy = os.path.join(folder, compression + ".copy")
    with open(copy, "wb") as file:
        file.write(received)
    loaded = outcome(lambda: k.load_wcnf(copy, k.WcnfFormula(), False))
    results[compression] = [written, loaded[0], str(loaded[1]).split(" data in ")[0]]
out(**results)
""",
        folder=_files_folder(tmp_path),
    )
    for compression, result in r.items():
        name = {"GZIP": "gzip", "BZIP2": "bzip2", "XZ": "xz", "ZSTD": "zstd"}[compression]
        assert result == ["KeyboardInterrupt", "RuntimeError", f"Corrupt or truncated {name}"], compression


def test_ctrl_c_ends_an_xz_write_while_its_encoder_works(run_python, tmp_path):
    r = run_python(
        _FIFO_HELPERS
        + """
import random
random.seed(5)
path = os.path.join(folder, "random.cnf")
with open(path, "w") as source:
    source.write("".join(f"{random.randint(1, 10**6)} -{random.randint(1, 10**6)} {random.randint(1, 10**6)} 0\\n"
                         for _ in range(600000)))
formula = k.CnfFormula()
k.load_cnf(path, formula, False)
before = threads()
latencies = []
for delay in (0.3, 0.8, 1.3):
    sent = []
    timer = threading.Timer(delay, lambda: (sent.append(time.monotonic()), os.kill(os.getpid(), signal.SIGINT)))
    timer.start()
    result = outcome(lambda: k.write_cnf(formula, path + ".xz", k.CompressionFormat.XZ))
    latencies.append([result[0], round(time.monotonic() - sent[0], 2) if sent else None])
    timer.join()
out(latencies=latencies, extra_threads=threads_after(before))
""",
        folder=_files_folder(tmp_path),
    )
    for name, latency in r["latencies"]:
        # Well above what is needed (a few tens of milliseconds), for loaded machines.
        assert name == "KeyboardInterrupt" and latency < 1.0, r
    assert r["extra_threads"] == 0


def test_an_endless_weight_token_fails_at_once(run_python, tmp_path):
    r = run_python(
        _FIFO_HELPERS
        + """
def endless(name, chunk):
    path = fifo(name)
    def feed():
        try:
            with open(path, "wb") as writer:
                while True:
                    writer.write(chunk)
        except BrokenPipeError:
            pass
    threading.Thread(target=feed, daemon=True).start()
    return path

results = {}
for strict in (True, False):
    results[f"zero {strict}"] = outcome(lambda: k.load_wcnf("/dev/zero", k.WcnfFormula(), strict))
    for name, chunk in [("letters", b"a" * 4096), ("digits", b"1" * 4096), ("signs", b"-" * 4096)]:
        results[f"{name} {strict}"] = outcome(lambda: k.load_wcnf(endless(f"{name}{strict}", chunk), k.WcnfFormula(), strict))
out(**results)
""",
        folder=_files_folder(tmp_path),
    )
    shown = lambda text: ["ValueError", "Invalid weight " + text * 256 + "..."]
    for strict in ("True", "False"):
        assert r[f"zero {strict}"] == shown("\\x00")
        assert r[f"letters {strict}"] == shown("a")
        assert r[f"digits {strict}"] == ["IndexError", "stoull"]
        assert r[f"signs {strict}"] == shown("-")


def _named(tmp_path, name):
    """A path below tmp_path whose last part is `name`, bytes that need not be UTF-8."""
    return os.fsdecode(os.path.join(os.fsencode(tmp_path), name))


def _truncated_gzip(path):
    with open(path, "wb") as file:
        file.write(gzip.compress(b"p cnf 1 1\n1 0\n" * 1000)[:30])


@pytest.mark.parametrize(
    "case, expected",
    [
        ("weight", ["ValueError", "Invalid weight \\xe9"]),
        ("missing", ["FilesystemError", "Path does not exist"]),
        ("corrupt", ["RuntimeError", "Corrupt or truncated gzip data in '"]),
        ("unopenable", ["RuntimeError", "Cannot open '"]),
        ("no parent", ["FilesystemError", "Parent directory does not exist"]),
    ],
)
def test_messages_show_bytes_that_are_not_utf8_escaped(tmp_path, case, expected):
    latin = _named(tmp_path, b"caf\xe9")
    if case == "weight":
        with open(latin, "wb") as file:
            file.write(b"h 1 0\n\xe9 2 0\n")
        call = lambda: k.load_wcnf(latin, k.WcnfFormula())
    elif case == "missing":
        call = lambda: k.load_cnf(latin, k.CnfFormula())
    elif case == "corrupt":
        _truncated_gzip(latin)
        call = lambda: k.load_cnf(latin, k.CnfFormula())
    elif case == "unopenable":
        os.mkdir(latin)
        call = lambda: k.write_cnf(k.CnfFormula(), latin)
    else:
        call = lambda: k.write_cnf(k.CnfFormula(), os.path.join(latin, "out.cnf"))
    with pytest.raises(Exception) as raised:
        call()
    assert type(raised.value).__name__ == expected[0]
    message = str(raised.value)
    assert expected[1] in message
    assert "caf\\xe9" in message or case == "weight"


def _compressed(compression, text):
    if compression == "gzip":
        return gzip.compress(text)
    if compression == "xz":
        return lzma.compress(text, format=lzma.FORMAT_XZ)
    return subprocess.run(["zstd", "-q", "-c"], input=text, capture_output=True, check=True).stdout


# Wrong in every mode (no header, no weight), and long: the decoder hands over
# much of it before it reaches the damage in the second half of the data.
_WRONG_TEXT = b"".join(b"x %d %d 0\n" % (i * 7919 % 1000003, i) for i in range(1, 60000))


@pytest.mark.parametrize("compression", ["gzip", "xz", "zstd"])
@pytest.mark.parametrize("load, container", [(k.load_cnf, k.CnfFormula), (k.load_wcnf, k.WcnfFormula)])
@pytest.mark.parametrize("strict", [True, False])
def test_damage_found_after_wrong_text_is_what_is_reported(tmp_path, compression, load, container, strict):
    path = tmp_path / "damaged"
    data = _compressed(compression, _WRONG_TEXT)
    for damaged in (data[: len(data) // 2], data[:300]):  # read on a thread, and on the caller's
        path.write_bytes(damaged)
        with pytest.raises(RuntimeError, match=rf"^Corrupt or truncated {compression} data in '{re.escape(str(path))}'"):
            load(path, container(), strict)
    # Undamaged, the text's own error stands.
    path.write_bytes(data)
    with pytest.raises((RuntimeError, ValueError), match="^(Missing header|Invalid character found|Invalid weight x)$"):
        load(path, container(), strict)


def test_a_write_goes_to_the_file_its_path_named_at_the_call(run_python, tmp_path):
    # Another thread changes the current folder while the write runs without the lock.
    first, second = tmp_path / "first", tmp_path / "second"
    first.mkdir()
    second.mkdir()
    (second / "out.cnf").write_text("unrelated\n")
    (tmp_path / "source.cnf").write_text(
        "p cnf 300000 600000\n" + "".join(f"{i % 300000 + 1} {(i * 7 + 1) % 300000 + 1} 0\n" for i in range(600000))
    )
    r = run_python(
        """
import os, threading
formula = k.CnfFormula()
k.load_cnf(V["source"], formula)
os.chdir(V["first"])
moved = threading.Timer(0.02, lambda: os.chdir(V["second"]))
moved.start()
k.write_cnf(formula, "out.cnf", k.CompressionFormat.GZIP)
moved.join()
copy = k.CnfFormula()
k.load_cnf(os.path.join(V["first"], "out.cnf"), copy)
out(same=copy.clauses() == formula.clauses(), moved=os.getcwd() == V["second"],
    first=sorted(os.listdir(V["first"])), second=sorted(os.listdir(V["second"])))
""",
        source=str(tmp_path / "source.cnf"),
        first=str(first),
        second=str(second),
    )
    assert r == {"same": True, "moved": True, "first": ["out.cnf"], "second": ["out.cnf"]}
    assert (second / "out.cnf").read_text() == "unrelated\n"
