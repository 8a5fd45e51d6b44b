"""Doc strings: the text after nanobind's signature line."""
import pytest

import _korvanel_ext as k


def doc_body(function):
    signature, _, body = function.__doc__.partition("\n\n")
    assert signature.startswith(function.__name__ + "(")
    return body


@pytest.mark.parametrize(
    "function, first_line",
    [
        (k.Plugin.get_parameter_space, "Get the parameter space for this class."),
        (k.Plugin.get, "Get the attribute's value."),
        (k.ClauseContainer.num_clauses, "Get the number of clauses hold currently by the container."),
        (k.NonIncrSatSolver.simplify, "Simplify the formula."),
        (k.SatSolver.clone, "Clones the incremental SAT solver."),
        (k.Propagator.decide, "Suggests the next branching literal."),
        (k.Learner.learnt, "Reports a learnt clause."),
        (k.PbToCnfEncoder.encode, "Encode the PB constraint to the specified container."),
        (k.CnfToPbDecoder.decode, "Decode PB constraints from a CNF formula."),
        (k.WClauseContainer.total_weight,
         "The sum of all the weights for all the clauses (excluding clauses with TOP_WEIGHT weight)."),
        (k.NonIncrMaxSatSolver.val_lit, "The truth value for a literal in the best solution."),
        (k.MaxSatSolver.clone, "Clone the current solver."),
        (k.ParameterSpace.get_parameter, "Get the parameter with this name."),
        (k.Parameter.is_valid, "Checks that the value is in the domain and has the correct type."),
        (k.CnfFormula.clauses, "Get the clauses in the formula."),
        (k.WcnfFormula.max_weight, "Get the highest weight from the soft clauses in the formula."),
        (k.load_cnf, "Read a CNF from a file into a CnfContainer."),
        (k.load_wcnf, "Read a WCNF from a file into a WClauseContainer."),
    ],
)
def test_first_lines(function, first_line):
    assert doc_body(function).splitlines()[0] == first_line


def test_sat_solve_text():
    assert doc_body(k.NonIncrSatSolver.solve) == (
        "Solve the underlying formula under the given assumptions.\n\n"
        "If interrupted, the solver is responsible from clearing the interruption.\n\n"
        "Args:\n"
        "    assumptions: A vector with literals that will be fixed during this solve call.\n"
        "    budget: Solving limits for this call.\n\n"
        "Returns:\n"
        "    An option with a boolean representing the satisfiability status of the formula under the "
        "specified assumptions, or std::nullopt if it could not be determined.\n"
    )


def test_maxsat_solve_text():
    body = doc_body(k.NonIncrMaxSatSolver.solve)
    assert body.startswith("Solve the formula under given assumptions.\n\nThe feasible solutions of the formula")
    assert "Args:\n    assumptions: The literals manually assigned to true.\n" in body
    assert body.endswith("(each of those cases considering the given assumptions).\n")


@pytest.mark.parametrize(
    "cls, first_line",
    [
        (k.SolvingBudget, "A budget for the underlying solver."),
        (k.PbConstraint, "A Pseudo-Boolean (PB) constraint."),
        (k.PbConstraint.OP, "Comparison operators for PB constraints."),
        (k.MAXSAT_ANSWER, "Represents the answer for a MaxSAT solve call."),
        (k.PbToCnfEncoder.ContextState, "Opaque type for storing arbitrary context for incremental encoders."),
        (k.IntegerParameter, "Represents an integer-valued parameter with a range of valid values."),
        (k.CnfFormula,
         "This class represents a boolean Conjunctive Normal Form (CNF) formula in the DIMACS format."),
    ],
)
def test_class_doc_strings(cls, first_line):
    assert cls.__doc__.splitlines()[0] == first_line


def test_functions_without_doc_strings():
    for function in (k.write_cnf, k.write_wcnf, k.read_interface_info, k.find_plugins):
        assert "\n\n" not in function.__doc__.strip()


@pytest.mark.parametrize(
    "function, result",
    [
        (k.ClauseContainer.clone, "_korvanel_ext.ClauseContainer"),
        (k.NonIncrSatSolver.clone, "_korvanel_ext.NonIncrSatSolver"),
        (k.SatSolver.clone, "_korvanel_ext.SatSolver"),
        (k.WClauseContainer.clone, "_korvanel_ext.WClauseContainer"),
        (k.NonIncrMaxSatSolver.clone, "_korvanel_ext.NonIncrMaxSatSolver"),
        (k.MaxSatSolver.clone, "_korvanel_ext.MaxSatSolver"),
        (k.ParameterSpace.get_parameter, "_korvanel_ext.Parameter"),
        (k.PbToCnfEncoder.encode, "_korvanel_ext.PbToCnfEncoder.ContextState | None"),
        (k.NonIncrSatSolver.solve, "bool | None"),
        (k.NonIncrMaxSatSolver.solve, "_korvanel_ext.MAXSAT_ANSWER"),
        (k.SatSolver.from_name, "_korvanel_ext.SatSolver"),
    ],
)
def test_result_annotations(function, result):
    assert function.__doc__.partition("\n")[0].endswith(") -> " + result)
