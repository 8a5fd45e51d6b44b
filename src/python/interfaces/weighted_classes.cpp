/*
 * Binds the weighted side to Python: WClauseContainer below Plugin, NonIncrMaxSatSolver below
 * WClauseContainer, and MaxSatSolver below that. Clauses added without a weight are hard, through
 * a shared default. The non-incremental solver adds solve calls, through def_maxsat_solve, and
 * queries on the last solution. The incremental solver adds only its constructor and a retyped
 * clone.
 */
#include "python/interfaces/interface_classes.hpp"

#include "python/interfaces/clone_method.hpp"
#include "python/plugin_factories.hpp"
#include "python/solve_calls.hpp"
#include "python/trampolines/maxsat_solver_trampoline.hpp"
#include "python/trampolines/non_incr_maxsat_solver_trampoline.hpp"
#include "python/trampolines/wclause_container_trampoline.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/unordered_map.h>
#include <nanobind/stl/variant.h>
#include <nanobind/stl/vector.h>

namespace nb = nanobind;
using namespace nb::literals;

namespace {

// The weight used when add_clause or add_clauses get none, so an unweighted clause is hard. It is
// converted to a Python value once, when the methods are defined.
const Korvanel::Weight kHardWeight{Korvanel::SPECIAL_WEIGHTS::TOP_WEIGHT};

}  // namespace

void define_wclause_container_class(nb::module_ &module) {
    using W = Korvanel::WClauseContainer;
    nb::class_<W, Korvanel::Plugin, WClauseContainerTrampoline> cls(module, "WClauseContainer");
    korvanel_python::def_plugin_factories<W>(cls);
    cls.def(nb::init<>())
        .def("max_var", &W::max_var, "Get the largest variable used in the container.")
        .def("set_minimum_var", &W::set_minimum_var, "var"_a,
             "Sets the maximum variable known to the container to at least this one.")
        .def("add_clause", &W::add_clause, "clause"_a, "weight"_a = kHardWeight,
             "Add a single clause with the specified weight.")
        .def("num_clauses", &W::num_clauses,
             "Obtain the distribution of clauses hold by the container over weights.")
        .def("total_weight", &W::total_weight,
             "The sum of all the weights for all the clauses (excluding clauses with TOP_WEIGHT weight).")
        .def("add_clauses", &W::add_clauses, "clauses"_a, "weight"_a = kHardWeight,
             "Add multiple clauses to the container.")
        .def("add_weight", &W::add_weight, "weight"_a,
             "Changes the weight for the next clause that is added literal by literal.")
        .def("add_lit", &W::add_lit, "lit"_a, "Add a clause literal by literal.")
        .def("add_soft_lit", &W::add_soft_lit, "lit"_a, "weight"_a,
             "Declare a literal as a soft literal with a weight.")
        .def("clone", &korvanel_python::clone_method<W>, "Clones the current container.");
}

// Both solver classes are defined here, the base first, because MaxSatSolver names
// NonIncrMaxSatSolver as its base.
void define_maxsat_solver_classes(nb::module_ &module) {
    using S = Korvanel::NonIncrMaxSatSolver;
    // Deriving from WClauseContainer gives the solver add_clause, add_soft_lit and the other
    // container operations.
    nb::class_<S, Korvanel::WClauseContainer, NonIncrMaxSatSolverTrampoline> cls(module, "NonIncrMaxSatSolver");
    korvanel_python::def_plugin_factories<S>(cls);
    cls.def(nb::init<>());
    // The solve entry points are added by def_maxsat_solve rather than in the chain below.
    korvanel_python::def_maxsat_solve(cls);
    cls.def("benefit", &S::benefit,
            "The sum of weights for satisfied soft clauses from the last feasible solution.")
        .def("cost", &S::cost, "The sum of weights for unsatisfied soft clauses from the last feasible solution.")
        .def("model", &S::model, "Get the model (solution) after solving.")
        .def("lower_bound", &S::lower_bound, "Returns a lower bound on the objective value of the formula.")
        .def("num_conflicts", &S::num_conflicts, "The number of conflicts triggered by a solve call.")
        .def("clone", &korvanel_python::clone_method<S>, "Clone the current solver.")
        .def("assume", &S::assume, "lit"_a, "Add an assumption for the next solve call.")
        .def("val_lit", &S::val_lit, "lit"_a, "The truth value for a literal in the best solution.");

    using M = Korvanel::MaxSatSolver;
    // MaxSatSolver inherits all operations, including solving, from the class above.
    nb::class_<M, S, MaxSatSolverTrampoline> incremental(module, "MaxSatSolver");
    korvanel_python::def_plugin_factories<M>(incremental);
    // The clone is redefined only so that its result is annotated as MaxSatSolver.
    incremental.def(nb::init<>()).def("clone", &korvanel_python::clone_method<M>, "Clone the current solver.");
}
