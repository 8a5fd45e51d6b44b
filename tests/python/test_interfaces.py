"""Methods of the interface classes on native plug-ins: argument and result conversions."""
import pytest

_LOAD = """
G = V["good"] + "/"
clauses = k.ClauseContainer.dynamic_load(G + "fixture_minimal_ClauseContainer.so")
solver = k.SatSolver.dynamic_load(G + "fixture_cadical.so")
minimal = k.SatSolver.dynamic_load(G + "fixture_minimal_SatSolver.so")
weighted = k.WClauseContainer.dynamic_load(G + "fixture_minimal_WClauseContainer.so")
maxsat = k.MaxSatSolver.dynamic_load(G + "fixture_minimal_MaxSatSolver.so")
"""

# Calls whose arguments the binding refuses before the plug-in is reached.
REFUSED = [
    "clauses.set_minimum_var(-1)",
    "clauses.set_minimum_var(2**64)",
    "clauses.add_clause('12')",
    "clauses.add_clause([1.0])",
    "clauses.add_clause(None)",
    "clauses.add_clause([2**63])",
    "clauses.add_clauses([[1], 'x'])",
    "clauses.add_lit(2**63)",
    "clauses.add_lit(1.0)",
    "solver.add_observed_var(2**31)",
    "solver.simplify(-1)",
    "solver.connect_learner(None)",
    "solver.connect_external_propagator(clauses)",
    "weighted.add_clause([1], -3)",
    "weighted.add_clause([1], 2**64)",
    "weighted.add_soft_lit(1, k.TOP_WEIGHT)",
    "weighted.add_weight()",
]


def test_refused_arguments(run_python, good):
    result = run_python(
        _LOAD + """
results = [outcome(lambda: eval(call)) for call in V["calls"]]
out(results=results, max_var=clauses.max_var(), weighted_max_var=weighted.max_var())
""",
        good=str(good),
        calls=REFUSED,
    )
    for call, (name, message) in zip(REFUSED, result["results"]):
        assert name == "TypeError" and "incompatible function arguments" in message, call
    assert result["max_var"] == 0 and result["weighted_max_var"] == 0


def test_containers_receive_converted_arguments(run_python, good):
    result = run_python(
        _LOAD + """
clauses.add_clause((1, -2))
clauses.add_clause([])
clauses.add_clauses([[3], (-7, 4)])
clauses.set_minimum_var(5)
weighted.add_clause([1, -9], 5)
weighted.add_clause(clause=[2], weight=k.TOP_WEIGHT)
weighted.add_clauses([[11]])
out(max_var=clauses.max_var(), weighted=weighted.max_var(),
    add_lit=outcome(lambda: clauses.add_lit(True)),
    num_clauses=outcome(clauses.num_clauses),
    weights=outcome(weighted.num_clauses),
    clone=outcome(weighted.clone))
""",
        good=str(good),
    )
    assert result["max_var"] == 7 and result["weighted"] == 11
    assert result["add_lit"] == ["UnsupportedMethodException", "Not implemented (add_lit)"]
    assert result["num_clauses"] == ["UnsupportedMethodException", "Not implemented (num_clauses)"]
    assert result["weights"] == ["UnsupportedMethodException", "Not implemented (num_clauses)"]
    assert result["clone"] == ["UnsupportedMethodException", "Not implemented (clone)"]


@pytest.mark.parametrize(
    "operation",
    ["val_lit(1)", "propagate([1])", "core()", "failed(1)", "interrupt()", "phase(1)", "unphase(1)",
     "get_phase(1)", "is_fixed(1)", "is_frozen(1)", "freeze(1)", "melt(1)", "simplify(1)", "num_conflicts()",
     "num_active_vars()", "clone()", "assume(1)", "connect_external_propagator(propagator)",
     "disconnect_external_propagator()", "add_observed_var(1)", "remove_observed_var(1)",
     "reset_observed_vars()", "is_decision(1)", "force_backtrack(0)", "connect_learner(learner)",
     "disconnect_learner()"],
)
def test_missing_optional_operations(run_python, good, operation):
    result = run_python(
        _LOAD + """
propagator = k.Propagator.dynamic_load(G + "fixture_minimal_Propagator.so")
learner = k.Learner.dynamic_load(G + "fixture_minimal_Learner.so")
out(result=outcome(lambda: eval("minimal." + V["operation"])))
""",
        good=str(good),
        operation=operation,
    )
    name = operation.split("(")[0]
    assert result["result"] == ["UnsupportedMethodException", f"Not implemented ({name})"]


def test_sat_solver_results(run_python, good):
    result = run_python(
        _LOAD + """
solver.add_clauses([[1, 2], [-1, 2], [-2, 3]])
answer = solver.solve()
model = solver.model()
values = [solver.val_lit(v) for v in (1, -2, 3)]
copy = solver.clone()
copy.add_clause([-3])
out(answer=answer, model_has_2=2 in model, values=values[1:],
    copy=[type(copy).__name__, copy.solve(), solver.solve()], unsat_core=[solver.solve([-3]), solver.failed(-3)],
    active=type(solver.num_active_vars()).__name__, fixed=solver.is_fixed(1))
""",
        good=str(good),
    )
    assert result["answer"] is True and result["model_has_2"]
    assert result["values"] == [False, True]
    assert result["copy"] == ["SatSolver", False, True]
    assert result["unsat_core"] == [False, True]
    assert result["active"] == "int" and result["fixed"] is None


def test_maxsat_classes_hide_native_only_operations():
    import _korvanel_ext as k

    for cls in (k.NonIncrMaxSatSolver, k.MaxSatSolver):
        for name in ("core", "interrupt", "simplify"):
            assert not hasattr(cls, name)
    assert k.MaxSatSolver.clone is not k.NonIncrMaxSatSolver.clone


def test_encoder_context_passes_once(run_python, good):
    result = run_python(
        """
encoder = k.PbToCnfEncoder.dynamic_load(V["good"] + "/fixture_stateful_encoder.so")
container = k.ClauseContainer.dynamic_load(V["good"] + "/fixture_minimal_ClauseContainer.so")
constraint = k.PbConstraint([1, 4], k.PbConstraint.LTE, 1)
first = encoder.encode(constraint, container)
received = [encoder.get("received")]
second = encoder.encode(constraint, container, first)
received.append(encoder.get("received"))
import warnings
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    again = outcome(lambda: encoder.encode(constraint, container, first))
states = encoder.get("live_states")
del first, second
import gc; gc.collect()
out(first_type=type(encoder.encode(constraint, container, None)).__name__, received=received, again=again,
    warned=[w.category.__name__ for w in caught], states=states, states_after=encoder.get("live_states"),
    max_var=container.max_var())
""",
        good=str(good),
    )
    assert result["first_type"] == "ContextState"
    assert result["received"] == [-1, 0]
    assert result["again"][0] == "TypeError"
    assert result["warned"] == ["RuntimeWarning"]
    assert result["states"] == 1 and result["states_after"] == 0
    assert result["max_var"] == 4
