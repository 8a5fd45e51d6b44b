"""CnfFormula, WcnfFormula and the DIMACS file functions."""
import pytest

import _korvanel_ext as k

MAX_WEIGHT = 2**64 - 1
MAGIC = {
    k.CompressionFormat.NONE: b"",
    k.CompressionFormat.GZIP: b"\x1f\x8b",
    k.CompressionFormat.BZIP2: b"BZh",
    k.CompressionFormat.XZ: b"\xfd7zXZ\x00",
    k.CompressionFormat.ZSTD: b"\x28\xb5\x2f\xfd",
}


def cnf(*clauses):
    formula = k.CnfFormula()
    formula.add_clauses(list(clauses))
    return formula


def test_cnf_formula():
    empty = k.CnfFormula()
    assert (empty.clauses(), empty.max_var(), empty.num_clauses(), empty.is_feasible([])) == ([], 0, 0, True)
    formula = cnf([1, 2], [-1, 3])
    formula.add_clause((1, 1, -1, 0))
    formula.set_minimum_var(9)
    assert formula.clauses() == [[1, 2], [-1, 3], [1, 1, -1, 0]]
    assert (formula.max_var(), formula.num_clauses()) == (9, 3)
    copy = formula.clone()
    copy.add_clause([])
    assert type(copy) is k.CnfFormula and (copy.num_clauses(), formula.num_clauses()) == (4, 3)
    assert copy.is_feasible([1, 2, 3]) is False
    with pytest.raises(k.UnsupportedMethodException, match=r"^Not implemented \(add_lit\)$"):
        formula.add_lit(1)


@pytest.mark.parametrize(
    "assignment, expected",
    [([1, 3], True), ((1, 3), True), ([-1, -2], False), ([1], None), ([1, -1], True), ([2**31, 1, 3], True)],
)
def test_cnf_feasibility(assignment, expected):
    assert cnf([1, 2], [-1, 3]).is_feasible(assignment) is expected


def test_wcnf_formula():
    formula = k.WcnfFormula()
    formula.add_clause([1, 2])
    formula.add_clause([-1], 3)
    formula.add_clause(clause=[-2], weight=3)
    formula.add_clauses([[5]], 0)
    assert (formula.max_var(), formula.total_weight(), formula.max_weight()) == (5, 6, 3)
    assert formula.num_clauses() == {3: 2, 0: 1, k.TOP_WEIGHT: 1}
    assert formula.hard_clauses() == [[1, 2]]
    assert formula.soft_clauses() == [(3, [-1]), (3, [-2]), (0, [5])]
    assert [formula.is_feasible(a) for a in ([1], [-1], [-1, -2])] == [True, None, False]
    assert [formula.cost(a) for a in ([1, 2], [1], [-1, -2, -5])] == [6, 3, 0]
    with pytest.raises(TypeError):
        formula.is_feasible([2**31])
    with pytest.raises(k.UnsupportedMethodException, match=r"^Not implemented \(clone\)$"):
        formula.clone()


def test_wcnf_full_width_weights():
    formula = k.WcnfFormula()
    formula.add_clause([1], MAX_WEIGHT)
    formula.add_clause([2], 2**40)
    assert formula.max_weight() == MAX_WEIGHT
    assert formula.num_clauses() == {MAX_WEIGHT: 1, 2**40: 1}
    assert formula.cost([-1, -2]) == (MAX_WEIGHT + 2**40) % 2**64 == formula.total_weight()
    assert formula.soft_clauses() == [(MAX_WEIGHT, [1]), (2**40, [2])]
    with pytest.raises(TypeError):
        formula.add_clause([1], 2**64)


@pytest.mark.parametrize("compression", list(k.CompressionFormat))
def test_cnf_round_trip(tmp_path, compression):
    formula = cnf([1, -2], [3], [], [-3, 2, 1])
    path = tmp_path / "formula.cnf"
    k.write_cnf(formula, path, compression)
    data = path.read_bytes()
    assert data.startswith(MAGIC[compression] or b"p cnf 3 4\n")
    loaded = k.CnfFormula()
    k.load_cnf(str(path), loaded)
    assert loaded.clauses() == formula.clauses()


@pytest.mark.parametrize("compression", list(k.CompressionFormat))
@pytest.mark.parametrize("form", ["revised", "original"])
def test_wcnf_round_trip(tmp_path, compression, form):
    formula = k.WcnfFormula()
    formula.add_clause([1, -2])
    formula.add_clause([2], 7)
    formula.add_clause([-1], MAX_WEIGHT - 7 if form == "revised" else 2**40)
    path = tmp_path / "formula.wcnf"
    k.write_wcnf(formula, path, compression=compression, format=form)
    assert path.read_bytes().startswith(MAGIC[compression])
    loaded = k.WcnfFormula()
    k.load_wcnf(path, loaded)
    assert (loaded.hard_clauses(), loaded.soft_clauses()) == (formula.hard_clauses(), formula.soft_clauses())


def test_write_wcnf_refuses_unknown_formats(tmp_path):
    path = tmp_path / "formula.wcnf"
    with pytest.raises(ValueError, match="^Invalid format$"):
        k.write_wcnf(k.WcnfFormula(), path, format="Revised")
    assert not path.exists()


@pytest.mark.parametrize(
    "content, strict, error, text",
    [
        ("p cnf 2 1\n1 1 0\n", True, RuntimeError, "Repeated literal found"),
        ("p cnf 2 1\n1 -1 0\n", True, RuntimeError, "Opposite lits found"),
        ("1 2 0\n", True, RuntimeError, "Missing header"),
        ("p cnf 2 1\n1 x 0\n", False, RuntimeError, "Invalid character found"),
        ("p cnf 99999999999999999999 1\n1 0\n", True, IndexError, "stoull"),
    ],
)
def test_load_cnf_errors(tmp_path, content, strict, error, text):
    path = tmp_path / "bad.cnf"
    path.write_text(content)
    with pytest.raises(error, match=text):
        k.load_cnf(path, k.CnfFormula(), strict)


def test_lenient_loading_and_strict_argument(tmp_path):
    path = tmp_path / "repeated.cnf"
    path.write_text("p cnf 2 2\n1 1 0\n-2 0\n")
    formula = k.CnfFormula()
    k.load_cnf(path, formula, strict=False)
    assert formula.clauses() == [[1, 1], [-2]]
    with pytest.raises(TypeError):
        k.load_cnf(path, k.CnfFormula(), 1)


def test_load_wcnf_invalid_weight(tmp_path):
    path = tmp_path / "bad.wcnf"
    path.write_text("h 1 0\nx 2 0\n")
    with pytest.raises(ValueError, match="^Invalid weight x$"):
        k.load_wcnf(path, k.WcnfFormula())


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda d: k.load_cnf(d / "missing.cnf", k.CnfFormula()), "Path does not exist"),
        (lambda d: k.load_wcnf(d, k.WcnfFormula()), "Not a regular file"),
        (lambda d: k.write_cnf(k.CnfFormula(), d / "missing" / "f.cnf"), "Parent directory does not exist"),
        (lambda d: k.write_wcnf(k.WcnfFormula(), d / "missing" / "f.wcnf"), "Parent directory does not exist"),
    ],
)
def test_filesystem_errors(tmp_path, call, text):
    with pytest.raises(k.FilesystemError) as raised:
        call(tmp_path)
    assert isinstance(raised.value, OSError) and text in str(raised.value)
    assert raised.value.errno is None and raised.value.filename is None


def test_failed_write_is_reported():
    with pytest.raises(RuntimeError, match="/dev/full"):
        k.write_cnf(cnf([1, 2]), "/dev/full", k.CompressionFormat.GZIP)


@pytest.mark.parametrize("compression", list(k.CompressionFormat)[1:])
def test_truncated_compressed_file_is_a_read_error(tmp_path, compression):
    path = tmp_path / "formula.cnf"
    k.write_cnf(cnf(*([i, -i - 1, i + 2] for i in range(1, 5000))), path, compression)
    path.write_bytes(path.read_bytes()[: path.stat().st_size // 2])
    with pytest.raises(RuntimeError, match="Corrupt or truncated"):
        k.load_cnf(path, k.CnfFormula(), strict=False)


def test_python_container_receives_clauses_in_file_order(tmp_path):
    class Recorder(k.ClauseContainer):
        def __init__(self):
            super().__init__()
            self.received = []

        def max_var(self):
            return 0

        def set_minimum_var(self, var):
            self.received.append(("set_minimum_var", var))

        def add_clause(self, clause):
            self.received.append(clause)

    path = tmp_path / "formula.cnf.gz"
    k.write_cnf(cnf([3, -1], [], [2]), path, k.CompressionFormat.GZIP)
    recorder = Recorder()
    k.load_cnf(path, recorder)
    assert recorder.received == [[3, -1], [], [2]]
    assert all(type(lit) is int for clause in recorder.received for lit in clause)


def test_formula_subclass_overrides_are_not_seen_natively(tmp_path):
    class Logged(k.CnfFormula):
        def add_clause(self, clause):
            self.calls = getattr(self, "calls", 0) + 1
            super().add_clause(clause)

    path = tmp_path / "formula.cnf"
    k.write_cnf(cnf([1], [-1, 2]), path)
    formula = Logged()
    k.load_cnf(path, formula)
    assert formula.clauses() == [[1], [-1, 2]] and not hasattr(formula, "calls")
    formula.add_clause([3])
    assert formula.calls == 1 and formula.clauses()[-1] == [3]
