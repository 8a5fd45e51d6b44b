"""The examples of README.md run as written.

The code is taken from the README's own fenced blocks, so that the README and
what is tested cannot drift apart.
"""
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import textwrap

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


def section(title):
    text = (ROOT / "README.md").read_text()
    start = text.index(f"\n## {title}\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def fenced(text, language):
    """The fenced blocks of one language, in order, also those indented in a list item."""
    return [textwrap.dedent(code) for _, code in
            re.findall(rf"^( *)```{language}\n(.*?)^\1```$", text, re.S | re.M)]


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


def test_modelling_examples_print_what_their_comments_say(plugin_env, good, tmp_path):
    blocks = fenced(section("Modelling"), "python")
    assert len(blocks) == 7
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(good)
    plugin_env["TMPDIR"] = str(tmp_path)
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


def table_rows(text, header):
    """The cells of the rows of the table whose header row starts with `header`, indented or not."""
    start = text.index(f"| {header} |")
    rows = []
    for line in text[start:].splitlines()[2:]:
        line = line.strip()
        if not line.startswith("|"):
            break
        rows.append([cell.strip().replace("\\|", "|") for cell in line.strip("|").split(" | ")])
    return rows


def test_operators_with_a_float_or_a_large_int_give_what_the_table_says():
    import _korvanel_ext as k
    m = k.modelling
    x, y = m.Bool("x"), m.Bool("y")
    operators = {"1.5": set(), "2147483648": set()}
    for comparisons, result in table_rows(section("Modelling"), "operator with a float or a large int"):
        for comparison, number in re.findall(r"`x (\S+) (1\.5|2147483648)`", comparisons):
            operators[number].add(comparison)
            numbers = [number, "-2147483649"] if number == "2147483648" else [number]
            for text in [f"{a} {comparison} {b}" for n in numbers for a, b in (("x", n), (n, "x"), ("x + y", n))]:
                if result == "TypeError":
                    with pytest.raises(TypeError):
                        eval(text, {"x": x, "y": y})
                else:
                    assert eval(text, {"x": x, "y": y}) is {"False": False, "True": True}[result], text
    assert all(found == {"==", "!=", "<", "<=", ">=", ">", "+", "-", "*"} for found in operators.values())
    operator_message, function_message = re.search(
        r'`\+`, `-` and `\*` with such a number raise TypeError, whose message \("([^"]+)"\) does not name the range; '
        r'`Add`, `Multiply` and the other functions raise TypeError \("([^"]+)"\) too',
        " ".join(section("Modelling").split())).groups()
    for operator in ("+", "-", "*"):
        for text in (f"x {operator} 2147483648", f"-2147483649 {operator} x"):
            with pytest.raises(TypeError, match=re.escape(operator_message)):
                eval(text, {"x": x})
    for function in (m.Add, m.Subtract, m.Multiply, m.LessOrEqual):
        for number in (2147483648, -2147483649, 1.5):
            with pytest.raises(TypeError, match=re.escape(function_message)):
                function(x, number)
    for edge in (2147483647, -2147483648):  # the ends of the signed 32-bit range build constraints
        assert not isinstance(x == edge, bool) and (x != edge) is False
    for false in re.findall(r"turns the False of `([^`]+)`, or of `([^`]+)`, into the empty clause",
                            " ".join(section("Modelling").split()))[0]:
        formula = k.CnfFormula()
        m.add_to_container(eval(false, {"x": x, "y": y}), m.to_cnf, formula, m.DimacsVariablePool())
        assert formula.clauses() == [[]], false


def test_xor_is_taken_and_refused_as_the_table_says():
    text = section("What it does not do")
    flat = " ".join(text.split())
    taking = re.search(r"`\^` .*? does not become clauses\. (.*?) take it\.", flat).group(1)
    objective_message = re.search(r"In the objective of `add_to_weighted_container`, a transformer that returns its "
                                  r'argument gives "([^"]+)" for both\.', flat).group(1)
    import _korvanel_ext as k
    m = k.modelling
    new_aux = m.DimacsVariablePool().new_aux

    def with_aux(function):
        return lambda e: function(e, new_aux)

    def identity(e):
        return e

    def as_constraint(transformer):
        return [lambda e: m.add_to_container(e, transformer, k.CnfFormula(), m.DimacsVariablePool()),
                lambda e: m.add_to_weighted_container(0, e, transformer, k.WcnfFormula(), m.DimacsVariablePool())]

    def as_objective(transformer):
        return [lambda e: m.add_to_weighted_container(3 * e, True, transformer, k.WcnfFormula(),
                                                      m.DimacsVariablePool())]

    def alone_and_as_transformer(*functions):
        return [call for f in functions for call in [f] + as_constraint(f) + as_objective(f)]

    taken = {
        "parse": lambda e: m.parse(m.to_string(e)),
        "evaluate": lambda e: m.evaluate(e, {"x": True, "y": False}),
        "to_string": m.to_string,
        "remove_implications": m.remove_implications,
    }
    refused = {
        "`to_nnf_plus`, `to_cnf`": alone_and_as_transformer(m.to_nnf_plus, m.to_cnf, with_aux(m.to_cnf)),
        "`nnf_plus_to_cnf_plus`, `nnf_plus_to_cnf_plus_tseitin`":
            alone_and_as_transformer(m.nnf_plus_to_cnf_plus, with_aux(m.nnf_plus_to_cnf_plus_tseitin)),
        "`cnf_plus_to_cnf_tseitin`": alone_and_as_transformer(with_aux(m.cnf_plus_to_cnf_tseitin)),
        "`add_to_container`, `add_to_weighted_container` with `remove_implications` or a transformer that returns "
        "its argument": as_constraint(m.remove_implications) + as_objective(m.remove_implications)
                        + as_constraint(identity),
    }
    rows = table_rows(text, "refused by")
    assert [row[0] for row in rows] == list(refused)
    assert re.findall(r"`(\w+)`", taking) == list(taken)
    x, y = m.Bool("x"), m.Bool("y")
    for call in taken.values():
        for expression in (x ^ y, ~(x ^ y), m.Xor(x, y) | y):
            call(expression)
    for refused_by, plain, negated in rows:
        for call in refused[refused_by]:
            for expression, message in ((x ^ y, plain), (~(x ^ y), negated), (m.Xor(x, y) | y, None)):
                with pytest.raises(RuntimeError) as raised:
                    call(expression)
                if message is not None:
                    assert f'"{raised.value}"' == message, (refused_by, m.to_string(expression))
    for call in as_objective(identity):
        for expression in (x ^ y, ~(x ^ y)):
            with pytest.raises(RuntimeError) as raised:
                call(expression)
            assert str(raised.value) == objective_message, m.to_string(expression)


def test_transformers_are_passed_and_wrapped_as_described():
    flat = " ".join(section("Modelling").split())
    serving, wrapped = re.search(
        r"The transformer is called with the expression alone\. (.*?) serve as they are; `(\w+)` takes a second "
        r"argument, a callable that makes auxiliary variables such as a pool's `new_aux` \(not the pool\), so passed "
        r"as it is it raises TypeError\.", flat).groups()
    refusal, general = re.search(r'which it refuses as "([^"]+)"; `(lambda e: [^`]+)` takes every expression',
                                 flat).groups()
    import _korvanel_ext as k
    m = k.modelling
    x, y, z = m.Bool("x"), m.Bool("y"), m.Bool("z")
    for name in re.findall(r"`(\w+)`", serving):
        m.add_to_container(x & (y | z), getattr(m, name), k.CnfFormula(), m.DimacsVariablePool())
    pool = m.DimacsVariablePool()
    with pytest.raises(TypeError):
        m.add_to_container(x + y + z <= 1, getattr(m, wrapped), k.CnfFormula(), pool)
    tseitin = lambda e: getattr(m, wrapped)(e, pool.new_aux)  # noqa: E731
    for container in (k.CnfFormula(), k.WcnfFormula()):
        add = m.add_to_container if isinstance(container, k.CnfFormula) else (
            lambda e, t, c, p: m.add_to_weighted_container(x + y, e, t, c, p))
        add(z | (x + y + z <= 1), tseitin, container, pool)
    # a term of the objective that is no clause is defined by aux -> term
    with pytest.raises(RuntimeError, match=re.escape(refusal)):
        m.add_to_weighted_container(x + (y & z), x + y + z <= 1, tseitin, k.WcnfFormula(), pool)
    wcnf = k.WcnfFormula()
    assert m.add_to_weighted_container(x + (y & z), x + y + z <= 1, eval(general, {"m": m, "pool": pool}), wcnf,
                                       pool) == 0
    assert len(wcnf.soft_clauses()) == 2 and wcnf.hard_clauses()


def test_what_a_failed_addition_leaves_is_as_described():
    flat = " ".join(section("Modelling").split())
    assert re.search(r"A pool with no id left raises \"The variable pool has no DIMACS id left\" at the first clause "
                     r"that needs a new id, after the clauses before it were added; so does a transformer's result "
                     r"that is no CNF \(\"Invalid CNF \.\.\.\"\), at the first part that is not a clause\. "
                     r"A refusal of the transformer itself, such as the 32-bit bound or `\^` under `to_cnf` .*?, comes before the "
                     r"first clause and leaves the container as it was, except in the objective of "
                     r"`add_to_weighted_container`, whose terms are transformed one by one, each after the soft "
                     r"clauses of the terms before it were added\.", flat)
    import _korvanel_ext as k
    m = k.modelling
    x, y, z = m.Bool("x"), m.Bool("y"), m.Bool("z")
    too_heavy = x * 2147483647 + y * 2147483647 > 0

    def left_by(call):
        cnf, wcnf = k.CnfFormula(), k.WcnfFormula()
        with pytest.raises(RuntimeError) as raised:
            call(cnf, wcnf)
        return str(raised.value), cnf.clauses() or wcnf.soft_clauses() + wcnf.hard_clauses()

    out_of_ids = m.DimacsVariablePool([("seen", 2147483646)])
    assert left_by(lambda cnf, wcnf: m.add_to_weighted_container(x + y, z, m.to_cnf, wcnf, out_of_ids)) == (
        "The variable pool has no DIMACS id left", [(1, [2147483647])])
    assert left_by(lambda cnf, wcnf: m.add_to_container(z & (x ^ y), m.remove_implications, cnf,
                                                         m.DimacsVariablePool())) == (
        "Invalid CNF (expected OR)", [[1]])
    for refused in (too_heavy, x ^ y):
        message = left_by(lambda cnf, wcnf: m.to_cnf(refused))[0]
        assert left_by(lambda cnf, wcnf: m.add_to_container(z & refused, m.to_cnf, cnf,
                                                             m.DimacsVariablePool())) == (message, [])
        assert left_by(lambda cnf, wcnf: m.add_to_weighted_container(z, refused, m.to_cnf, wcnf,
                                                                      m.DimacsVariablePool())) == (message, [])
        assert left_by(lambda cnf, wcnf: m.add_to_weighted_container(z + 2 * refused, True, m.to_cnf, wcnf,
                                                                      m.DimacsVariablePool())) == (
            message, [(1, [1])])


def test_integer_evaluation_is_exact_to_64_bits_as_described():
    flat = " ".join(section("Modelling").split())
    message = re.search(r'each sum, product and negation on the way must lie between -2\^63 and 2\^63 - 1, else '
                        r'`evaluate` raises the RuntimeError "([^"]+)", also where the final value would fit, so the '
                        r"grouping counts\. A product with a factor 0 is 0 whatever the other factor; a comparison "
                        r"compares the exact values of its two sides under the same rule\.", flat).group(1)
    from _korvanel_ext import modelling as m
    x = m.Bool("x")
    a = m.Multiply(-2147483648, -2147483648)
    top = a + (a + -1)  # 2**63 - 1
    assert m.evaluate(top, {}) == 2**63 - 1 and m.evaluate(-top + -1, {}) == -2**63
    assert m.evaluate((a * a) * 0, {}) == 0 and m.evaluate(0 * (a * a * x), {"x": True}) == 0
    assert m.evaluate(a * x + a * x + a * x <= 2**31 - 1, {"x": False}) is True
    for overflowing, assignment in ((top + 1, {}), (-top + -2, {}), (a * a, {}), ((a + a) + -a, {}),
                                    (a * x + a * x + a * x + -a >= 1, {"x": True}), (top + x > 0, {"x": True})):
        with pytest.raises(RuntimeError) as raised:
            m.evaluate(overflowing, assignment)
        assert str(raised.value) == message


def test_parse_reads_and_refuses_the_examples_as_the_table_says():
    import _korvanel_ext as k
    rows = table_rows(section("Modelling"), "example")
    assert {"`~a | b`", "`-x + y <= 1`", "`~a & b | c`", "`a & b ^ c | d`", "`a & b | c -> d`", "`x + -y * 2 <= 1`",
            "`-x * 2 + y <= 1`", "`x >= -1`", "`x * -1 <= 0`", "`x <= --1`", "`((y) * 12) == b`", "`((b) + 1) <= x`",
            "`(12 * (y)) == b`", "`x <= -2147483648`", "`x <= --2147483648`", "`x <= -(2147483648)`",
            "`x <= -4294967296`"} <= {row[0] for row in rows}
    for example, result, _ in rows:
        text = example.strip("`")
        if result == "read":
            k.modelling.parse(text)
        else:
            with pytest.raises(RuntimeError) as refused:
                k.modelling.parse(text)
            assert str(refused.value) == result, text


def test_printed_text_that_parse_refuses_is_as_described():
    flat = " ".join(section("Modelling").split())
    sentence = re.search(r"`to_string` writes every operand in parentheses, (.*?), and neither parses back\.",
                         flat).group(1)
    printed = re.findall(r"`([^`]+)` prints `([^`]+)`", sentence)
    assert len(printed) == 2
    from _korvanel_ext import modelling as m
    names = {name: m.Bool(name) for name in ("x", "y", "b")}
    for expression, text in printed:
        assert m.to_string(eval(expression, names)) == text
        with pytest.raises(RuntimeError, match="failed to parse"):
            m.parse(text)


def test_comparisons_beyond_the_encoders_range_are_refused_as_described():
    flat = " ".join(section("What it does not do").split())
    example, message, taking = re.search(
        r'For example, `([^`]+)` becomes `[^`]+` and is refused with "([^"]+)"\..*? Building the comparison, (.*?) '
        r"take it\.", flat).groups()
    import _korvanel_ext as k
    m = k.modelling
    x, y = m.Bool("x"), m.Bool("y")
    comparison = eval(example, {"x": x, "y": y})
    new_aux = m.DimacsVariablePool().new_aux

    def tseitin(e):
        return m.cnf_plus_to_cnf_tseitin(e, new_aux)

    for refusing in (m.to_cnf, tseitin,
                     lambda e: m.add_to_container(e, m.to_cnf, k.CnfFormula(), m.DimacsVariablePool()),
                     lambda e: m.add_to_container(e, tseitin, k.CnfFormula(), m.DimacsVariablePool()),
                     lambda e: m.add_to_weighted_container(x, e, m.to_cnf, k.WcnfFormula(), m.DimacsVariablePool())):
        with pytest.raises(RuntimeError) as refused:
            refusing(comparison)
        assert str(refused.value) == message
    assert re.findall(r"`(\w+)`", taking) == ["evaluate", "to_string", "to_nnf_plus", "nnf_plus_to_cnf_plus"]
    assert m.evaluate(comparison, {"x": True, "y": False}) is True
    for function in (m.to_string, m.to_nnf_plus, m.nnf_plus_to_cnf_plus):
        function(comparison)


def test_a_header_declaring_unused_variables_is_read_as_described(tmp_path):
    text = " ".join(section("What it does not do").split())
    header, first, second, message = re.search(
        r"such as `(p cnf [\d ]+)` over the clauses `([-\d ]+ 0)` and `([-\d ]+ 0)`; a strict read refuses them "
        r'\("([^"]+)"\), and `strict=False` reads them', text).groups()
    path = tmp_path / "unused.cnf"
    path.write_text("\n".join([header, first, second]) + "\n")
    import _korvanel_ext as k
    with pytest.raises(RuntimeError) as refused:
        k.load_cnf(str(path), k.CnfFormula())
    assert str(refused.value) == message
    formula = k.CnfFormula()
    k.load_cnf(str(path), formula, strict=False)
    assert formula.clauses() == [[int(lit) for lit in clause.split()[:-1]] for clause in (first, second)]


def test_the_override_benchmark_runs_its_last_row_with_the_paths_named(plugin_env, good):
    text = section("Benchmarks")
    paths = dict(re.findall(r"^\s+(KORVANEL_PLUGINS_PATH|PYTHONPATH)=\$PWD/(\S+) \\$", text, re.M))
    assert sorted(paths) == ["KORVANEL_PLUGINS_PATH", "PYTHONPATH"]
    if (ROOT / paths["KORVANEL_PLUGINS_PATH"]).resolve() != good.resolve():
        pytest.skip(f"the fixtures were built elsewhere ({good})")
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(ROOT / paths["KORVANEL_PLUGINS_PATH"])
    plugin_env["PYTHONPATH"] = str(ROOT / paths["PYTHONPATH"])
    # Only the last row, "Two solves at once", which needs the helper modules.
    code = f"""
import importlib.util
found = importlib.util.spec_from_file_location("bench", {str(ROOT / "bench/python/override_calls_bench.py")!r})
bench = importlib.util.module_from_spec(found)
found.loader.exec_module(bench)
bench.bench_parallel_solves(1)
"""
    output = "\n".join(run([sys.executable, "-c", code], ROOT, plugin_env))
    assert "skipped" not in output and "two solves at once, on two threads" in output


def test_benchmark_programs_print_their_usage_for_help(plugin_env):
    text = section("Benchmarks")
    native = re.findall(r"^\s+build/bench/bench/(bench_\w+)", text, re.M)
    assert native
    programs = [[sys.executable, str(script)] for script in sorted((ROOT / "bench" / "python").glob("*.py"))]
    # The native programs of every benchmark build there is (none in a fresh clone).
    programs += [[str(program)] for name in native for program in sorted(ROOT.glob(f"build/*/bench/{name}"))]
    for program in programs:
        for flag in ("--help", "-h"):
            lines = run(program + [flag], ROOT, plugin_env)
            assert lines[0].startswith("usage: "), program


def run_with_limit(code, cwd, env, seconds):
    """The output lines of a Python program, or None when it is still running after
    `seconds`; its whole process group (pool workers included) is killed either way."""
    process = subprocess.Popen([sys.executable, "-c", code], cwd=cwd, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        out, err = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        return None
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.communicate()
    assert process.returncode == 0, err
    return out.splitlines()


def test_a_pool_whose_workers_take_sigterm_back_ends_as_described(plugin_env, good, tmp_path):
    [code] = fenced(section("What it does not do"), "python")
    plugin_env["KORVANEL_PLUGINS_PATH"] = str(good)
    assert run_with_limit(code, tmp_path, plugin_env, 60) == expected_outputs(code)
    # Without the workers' default action the end of the block waits for ever.
    without = code.replace(", signal.signal, (signal.SIGTERM, signal.SIG_DFL)", "")
    without = without.replace("signal.signal(signal.SIGTERM, signal.SIG_DFL)", "pass")
    assert without != code and "SIG_DFL" not in without
    assert run_with_limit(without, tmp_path, plugin_env, 5) is None
    # Closing and joining the pool at the end of the block waits for the tasks instead.
    closing = without.replace("[60, 60])", "[1, 1])").replace(
        "time.sleep(1)\n", "pool.close()\n        pool.join()\n")
    assert "pool.join()" in closing
    assert run_with_limit(closing, tmp_path, plugin_env, 60) == expected_outputs(code)
