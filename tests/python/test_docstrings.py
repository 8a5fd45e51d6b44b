"""Doc strings: the text after nanobind's signature line."""
import pytest

import _korvanel_ext as k


def doc_body(function):
    signature, _, body = function.__doc__.partition("\n\n")
    assert signature.startswith(function.__name__ + "(")
    return body


FIRST_LINES = {
    k.Plugin: [
        ("get_parameter_space", "Get the parameter space for this class."),
        ("list_attributes", "List all the available attributes for this plugin."),
        ("set", "Set an attribute."),
        ("get", "Get the attribute's value."),
    ],
    k.ClauseContainer: [
        ("max_var", "Get the largest variable used by the container."),
        ("set_minimum_var", "Sets the maximum variable known to the container to at least this one."),
        ("add_clause", "Add a single clause."),
        ("add_clauses", "Add multiple clauses to the container."),
        ("num_clauses", "Get the number of clauses hold currently by the container."),
        ("clone", "Clones the current CNF Container."),
        ("add_lit", "Add a clause literal by literal."),
    ],
    k.NonIncrSatSolver: [
        ("model", "Get the model (solution) after solving."),
        ("val_lit", "Get the truth value for a literal."),
        ("propagate", "Propagate the given assumptions."),
        ("core", "Retrieve the unsatisfiable core."),
        ("interrupt", "Interrupts the resolution process."),
        ("phase", "Set the default phase for a decision variable during branching."),
        ("unphase", "Removes the default phase for a decision variable."),
        ("get_phase", "Returns the default phase for a decision variable."),
        ("is_fixed", "Detect if a variable is implied at root level."),
        ("is_frozen", "Checks if a variable is frozen."),
        ("freeze", "Freeze a variable."),
        ("melt", "Melts a variable."),
        ("simplify", "Simplify the formula."),
        ("num_conflicts", "Get the number of conflicts encountered."),
        ("num_active_vars", "Counts how many variables are active."),
        ("clone", "Clones the SAT solver."),
        ("assume", "Add an assumption for the next solve or propagate call."),
        ("failed", "Check if a literal belongs to the unsatisfiable core."),
    ],
    k.SatSolver: [
        ("disconnect_external_propagator", "Disconnects the currently connected external propagator."),
        ("add_observed_var", "Marks a variable as observed by the external propagator."),
        ("remove_observed_var", "Stops observing a variable."),
        ("reset_observed_vars", "Removes all observed variables."),
        ("is_decision", "Checks whether a literal is assigned as a decision."),
        ("force_backtrack", "Forces the solver to backtrack."),
        ("disconnect_learner", "Disconnects the currently connected learner."),
        ("clone", "Clones the incremental SAT solver."),
    ],
    k.Propagator: [
        ("on_assignment", "Notifies the propagator of newly assigned literals."),
        ("on_new_decision_level", "Notifies the propagator about a new decision level."),
        ("on_backtrack", "Notifies the propagator that the solver has backtracked."),
        ("check_found_model", "Checks whether a candidate model is acceptable."),
        ("decide", "Suggests the next branching literal."),
        ("propagate", "Performs external propagation."),
        ("get_reason_clause", "Returns the reason clause for a propagated literal."),
        ("has_external_clause", "Indicates whether the propagator has an external clause to add."),
        ("get_external_clause", "Returns an external clause to be added to the solver."),
    ],
    k.Learner: [
        ("is_relevant", "Determines whether a learnt clause is relevant based on its size."),
        ("learnt", "Reports a learnt clause."),
    ],
    k.PbToCnfEncoder: [("encode", "Encode the PB constraint to the specified container.")],
    k.CnfToPbDecoder: [("decode", "Decode PB constraints from a CNF formula.")],
    k.WClauseContainer: [
        ("max_var", "Get the largest variable used in the container."),
        ("set_minimum_var", "Sets the maximum variable known to the container to at least this one."),
        ("add_clause", "Add a single clause with the specified weight."),
        ("num_clauses", "Obtain the distribution of clauses hold by the container over weights."),
        ("total_weight", "The sum of all the weights for all the clauses (excluding clauses with TOP_WEIGHT weight)."),
        ("add_clauses", "Add multiple clauses to the container."),
        ("add_weight", "Changes the weight for the next clause that is added literal by literal."),
        ("add_lit", "Add a clause literal by literal."),
        ("add_soft_lit", "Declare a literal as a soft literal with a weight."),
        ("clone", "Clones the current container."),
    ],
    k.NonIncrMaxSatSolver: [
        ("benefit", "The sum of weights for satisfied soft clauses from the last feasible solution."),
        ("cost", "The sum of weights for unsatisfied soft clauses from the last feasible solution."),
        ("model", "Get the model (solution) after solving."),
        ("lower_bound", "Returns a lower bound on the objective value of the formula."),
        ("num_conflicts", "The number of conflicts triggered by a solve call."),
        ("clone", "Clone the current solver."),
        ("assume", "Add an assumption for the next solve call."),
        ("val_lit", "The truth value for a literal in the best solution."),
    ],
    k.MaxSatSolver: [("clone", "Clone the current solver.")],
    k.ParameterSpace: [
        ("get_parameter", "Get the parameter with this name."),
        ("all_parameters", "Get all the valid parameters from this space."),
    ],
    k.Parameter: [
        ("default_value", "The default value for this parameter."),
        ("is_valid", "Checks that the value is in the domain and has the correct type."),
    ],
    k.CnfFormula: [
        ("clauses", "Get the clauses in the formula."),
        ("is_feasible", "Checks if a given (possibly partial) `assignment` is feasible."),
    ],
    k.WcnfFormula: [
        ("hard_clauses", "Get the hard clauses in the formula."),
        ("soft_clauses", "Get the soft clauses with their weight in the formula."),
        ("is_feasible", "Checks if a given (possibly partial) `assignment` is feasible."),
        ("cost", "Given an assignment, return the sum of the weights for unsatisfied clauses."),
        ("max_weight", "Get the highest weight from the soft clauses in the formula."),
    ],
    k: [
        ("load_cnf", "Read a CNF from a file into a CnfContainer."),
        ("load_wcnf", "Read a WCNF from a file into a WClauseContainer."),
    ],
}


@pytest.mark.parametrize(
    "function, first_line",
    [(vars(scope)[name], line) for scope, rows in FIRST_LINES.items() for name, line in rows],
    ids=lambda value: getattr(value, "__qualname__", None) if callable(value) else "",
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
        (k.ParameterSpace, "Manages a collection of parameters, each identified by a unique name."),
        (k.Parameter, "Base class for all parameter types."),
        (k.CategoricalParameter, "Represents a categorical parameter with discrete choices."),
        (k.IntegerParameter, "Represents an integer-valued parameter with a range of valid values."),
        (k.RealParameter, "Represents a floating-point parameter with range constraints."),
        (k.BooleanParameter, "Represents a boolean-valued parameter."),
        (k.WcnfFormula,
         "This class represents a weighted boolean Conjunctive Normal Form (WCNF) formula in the DIMACS format."),
        (k.CnfFormula,
         "This class represents a boolean Conjunctive Normal Form (CNF) formula in the DIMACS format."),
    ],
)
def test_class_doc_strings(cls, first_line):
    assert cls.__doc__.splitlines()[0] == first_line


def test_classes_without_doc_strings():
    for cls in (k.InterfaceInfo, k.SPECIAL_WEIGHTS, k.CompressionFormat, k.FilesystemError,
                k.UnsupportedMethodException, k.NotSolvedException, k.UnsatisfiableException):
        assert cls.__doc__ is None, cls


@pytest.mark.parametrize(
    "text, parts",
    [
        (k.SolvingBudget.__doc__,
         ["Currently the supported limits are:\n- num_conflicts: Number of conflicts\n"
          "- num_propagations: Number of propagations\n- cpu_time_seconds: CPU Time in seconds"]),
        (k.PbConstraint.__doc__, ["resulting in an unweighted cardinality constraint", "w_i l_i"]),
        (k.CnfFormula.is_feasible.__doc__, ["Args:\n    assignment: The assignment to check.\n", "`None`"]),
        (k.WcnfFormula.cost.__doc__,
         ["Args:\n    assignment: The assignment to check.\n",
          "Returns:\n    The sum of the weights of the unsatisfied clauses."]),
        (k.load_wcnf.__doc__, ["**Original format**", "**Revised format**", "p wcnf ${nvars} ${nclauses} ${maxweight}"]),
    ],
)
def test_doc_string_details(text, parts):
    assert all(part in text for part in parts)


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
