"""Auxiliary variables never take the name of a variable made before them.

The name counter is process-wide, so each check runs in a fresh interpreter.
"""
import textwrap

import pytest

_PRELUDE = """
from modelling_support import assignments, units
m = k.modelling

def next_auxiliary():
    drawn = m.DimacsVariablePool().new_aux().name
    return f"aux_{int(drawn[4:]) + 1}"

def expression(made_by):
    # (aux_N & b) | (c & d), with aux_N the name the counter gives out next:
    # its conversion needs one Tseitin auxiliary.
    name = next_auxiliary()
    if made_by == "parse":
        return name, m.parse(f"({name} & b) | (c & d)")
    return name, m.Or(m.And(m.Bool(name), m.Bool("b")), m.And(m.Bool("c"), m.Bool("d")))

def names_in(e, found):
    if isinstance(e, m.Bool):
        found.add(e.name)
    elif isinstance(e, m.UnaryOperation):
        names_in(e.operand, found)
    elif isinstance(e, m.BinaryOperation):
        names_in(e.lhs, found)
        names_in(e.rhs, found)
    return found

def agrees(e, cnf, names):
    # For every assignment of `names`: e holds iff some value of the other
    # variables of cnf satisfies it.
    others = sorted(names_in(cnf, set()) - set(names))
    return all(m.evaluate(e, a) == any(m.evaluate(cnf, {**a, **o}) for o in assignments(others))
               for a in assignments(names))
"""


def _script(body):
    return _PRELUDE + textwrap.dedent(body)


def test_conversions_keep_user_variables_apart(run_python):
    result = run_python(_script("""
        results = {}
        for made_by in ("Bool", "parse"):
            name, e = expression(made_by)
            results[f"to_cnf, {made_by}"] = agrees(e, m.to_cnf(e), [name, "b", "c", "d"])
            name, e = expression(made_by)
            pool = m.DimacsVariablePool()
            results[f"to_cnf with new_aux, {made_by}"] = agrees(e, m.to_cnf(e, pool.new_aux), [name, "b", "c", "d"])
        out(**results)
        """))
    assert result == {"to_cnf, Bool": True, "to_cnf, parse": True,
                      "to_cnf with new_aux, Bool": True, "to_cnf with new_aux, parse": True}


def test_solver_agrees_on_every_assignment(run_python, good):
    result = run_python(_script("""
        name, e = expression("Bool")
        solver = k.SatSolver.dynamic_load(V["path"])
        pool = m.DimacsVariablePool()
        m.add_to_container(e, m.to_cnf, solver, pool)
        out(wrong=[a for a in assignments([name, "b", "c", "d"])
                   if solver.solve(units(pool, a)) != m.evaluate(e, a)])
        """), path=str(good / "fixture_cadical.so"))
    assert result == {"wrong": []}


def test_generated_names_move_nothing(run_python):
    result = run_python(_script("""
        pool = m.DimacsVariablePool()
        aux = pool.new_aux()
        drawn = int(aux.name[4:])
        decoded = pool.decode_literal(pool.get_variable(aux.name))
        # a drawn name made again, and a name that is no auxiliary's, leave the counter
        m.Bool(aux.name)
        m.Bool(f"aux_0{drawn + 1}")
        m.Bool(f"aux_{drawn + 1}x")
        following = pool.new_aux().name
        # a name ahead of the counter is skipped when the counter gets there
        m.Bool(f"aux_{drawn + 3}")
        after = [m.DimacsVariablePool().new_aux().name for _ in range(3)]
        out(decoded=decoded.name == aux.name, following=following == f"aux_{drawn + 1}",
            after=after == [f"aux_{drawn + 2}", f"aux_{drawn + 4}", f"aux_{drawn + 5}"])
        """))
    assert result == {"decoded": True, "following": True, "after": True}


@pytest.mark.parametrize("made_by", ["Bool", "parse", "seeded pool", "get_variable"])
def test_a_name_near_the_end_of_the_counter_uses_up_nothing(run_python, made_by):
    # Such a name must not use up the counter, or every later conversion that
    # needs an auxiliary fails, in every pool.
    result = run_python(_script("""
        name = "aux_18446744073709551614"
        made_by = V["made_by"]
        if made_by == "Bool":
            m.Bool(name)
        elif made_by == "parse":
            m.parse(f"{name} | b")
        elif made_by == "seeded pool":
            m.DimacsVariablePool([(name, 1)])
        else:
            m.DimacsVariablePool().get_variable(name)
        e = m.Or(m.And(m.Bool("a"), m.Bool("b")), m.And(m.Bool("c"), m.Bool("d")))
        formula = k.CnfFormula()
        m.add_to_container(e, m.to_cnf, formula, m.DimacsVariablePool())
        drawn = [m.DimacsVariablePool().new_aux().name for _ in range(1000)]
        out(converted=agrees(e, m.to_cnf(e), list("abcd")), clauses=len(formula.clauses()) > 0,
            drawn=len(set(drawn)) == 1000 and max(int(n[4:]) for n in drawn) < 2000)
        """), made_by=made_by)
    assert result == {"converted": True, "clauses": True, "drawn": True}


def test_names_a_pool_learns_stay_apart_from_auxiliaries(run_python):
    # A pool seeded (or asked) for names the counter has not reached yet, as a
    # pool restored from an earlier process is: the default to_cnf must not
    # hand those names out as its auxiliaries.
    result = run_python(_script("""
        a, b, c, d = (m.Bool(n) for n in "abcd")
        e = m.Or(m.And(a, b), m.And(c, d))
        upcoming = int(next_auxiliary()[4:])
        asked = m.DimacsVariablePool()
        asked.get_variable(f"aux_{upcoming}")
        seeded = m.DimacsVariablePool([(f"aux_{upcoming + 1}", 1), (f"aux_{upcoming + 2}", 2)])
        ids = {}
        for label, pool in (("asked", asked), ("seeded", seeded)):
            formula = k.CnfFormula()
            m.add_to_container(e, m.to_cnf, formula, pool)
            ids[label] = sorted({abs(lit) for clause in formula.clauses() for lit in clause})
        out(**ids)
        """))
    # a, b, c, d and one Tseitin auxiliary, each with an id of its own
    assert result == {"asked": [2, 3, 4, 5, 6], "seeded": [3, 4, 5, 6, 7]}
