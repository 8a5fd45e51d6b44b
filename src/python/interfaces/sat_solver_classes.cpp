/*
 * Binds the SAT solver hierarchy to Python: NonIncrSatSolver below ClauseContainer, so that adding
 * clauses is inherited, and SatSolver below NonIncrSatSolver. Each class gets the plug-in
 * factories, a constructor for Python subclasses through its trampoline, and its own operations.
 * The solve entry points come from def_sat_solve. Registration order matters, because a derived
 * class can only name a base that nanobind already knows.
 */
#include "python/interfaces/interface_classes.hpp"

#include "python/interfaces/clone_method.hpp"
#include "python/plugin_factories.hpp"
#include "python/solve_calls.hpp"
#include "python/trampolines/non_incr_sat_solver_trampoline.hpp"
#include "python/trampolines/sat_solver_trampoline.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/shared_ptr.h>
#include <nanobind/stl/vector.h>

namespace nb = nanobind;
using namespace nb::literals;

namespace {

void define_non_incr_sat_solver(nb::module_ &module) {
    using S = Korvanel::NonIncrSatSolver;
    // Naming ClauseContainer as the base makes add_clause, add_lit and the other container
    // operations available on every solver.
    nb::class_<S, Korvanel::ClauseContainer, NonIncrSatSolverTrampoline> cls(module, "NonIncrSatSolver");
    korvanel_python::def_plugin_factories<S>(cls);
    cls.def(nb::init<>());
    // Solving is not bound in the chain below but by def_sat_solve, from solve_calls.hpp, between
    // the constructor and the other operations.
    korvanel_python::def_sat_solve(cls);
    cls.def("model", &S::model, "Get the model (solution) after solving.")
        .def("val_lit", &S::val_lit, "lit"_a, "Get the truth value for a literal.")
        .def("propagate", &S::propagate, "assumptions"_a, "Propagate the given assumptions.")
        .def("core", &S::core, "Retrieve the unsatisfiable core.")
        .def("interrupt", &S::interrupt, "Interrupts the resolution process.")
        .def("phase", &S::phase, "lit"_a, "Set the default phase for a decision variable during branching.")
        .def("unphase", &S::unphase, "lit"_a, "Removes the default phase for a decision variable.")
        .def("get_phase", &S::get_phase, "lit"_a, "Returns the default phase for a decision variable.")
        .def("is_fixed", &S::is_fixed, "lit"_a, "Detect if a variable is implied at root level.")
        .def("is_frozen", &S::is_frozen, "lit"_a, "Checks if a variable is frozen.")
        .def("freeze", &S::freeze, "lit"_a, "Freeze a variable.")
        .def("melt", &S::melt, "lit"_a, "Melts a variable.")
        .def("simplify", &S::simplify, "num_rounds"_a, "Simplify the formula.")
        .def("num_conflicts", &S::num_conflicts, "Get the number of conflicts encountered.")
        .def("num_active_vars", &S::num_active_vars, "Counts how many variables are active.")
        .def("clone", &korvanel_python::clone_method<S>, "Clones the SAT solver.")
        .def("assume", &S::assume, "lit"_a, "Add an assumption for the next solve or propagate call.")
        .def("failed", &S::failed, "lit"_a, "Check if a literal belongs to the unsatisfiable core.");
}

void define_sat_solver(nb::module_ &module) {
    using S = Korvanel::SatSolver;
    // SatSolver inherits every operation above. It adds the connection of a propagator and a
    // learner, observed variables, decision queries and forced backtracking.
    nb::class_<S, Korvanel::NonIncrSatSolver, SatSolverTrampoline> cls(module, "SatSolver");
    korvanel_python::def_plugin_factories<S>(cls);
    // Only SatSolver offers these hooks, which are the ones the Propagator and Learner interfaces
    // are written against.
    cls.def(nb::init<>())
        .def("connect_external_propagator", &S::connect_external_propagator, "propagator"_a,
             "Connects an external propagator, which the solver keeps until it is disconnected or "
             "replaced.")
        .def("disconnect_external_propagator", &S::disconnect_external_propagator,
             "Disconnects the currently connected external propagator.")
        .def("add_observed_var", &S::add_observed_var, "var"_a,
             "Marks a variable as observed by the external propagator.")
        .def("remove_observed_var", &S::remove_observed_var, "var"_a, "Stops observing a variable.")
        .def("reset_observed_vars", &S::reset_observed_vars, "Removes all observed variables.")
        .def("is_decision", &S::is_decision, "lit"_a, "Checks whether a literal is assigned as a decision.")
        .def("force_backtrack", &S::force_backtrack, "new_level"_a, "Forces the solver to backtrack.")
        .def("connect_learner", &S::connect_learner, "learner"_a,
             "Connects a learner, which the solver keeps until it is disconnected or replaced.")
        .def("disconnect_learner", &S::disconnect_learner, "Disconnects the currently connected learner.")
        .def("clone", &korvanel_python::clone_method<S>, "Clones the incremental SAT solver.");
}

}  // namespace

void define_sat_solver_classes(nb::module_ &module) {
    // NonIncrSatSolver must come first, because define_sat_solver names it as the base.
    define_non_incr_sat_solver(module);
    define_sat_solver(module);
}
