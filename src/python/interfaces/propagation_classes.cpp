/*
 * Binds the two solver callback interfaces, Propagator and Learner, as Plugin subclasses whose
 * trampolines route each native virtual call to a Python override. A solver reaches these objects
 * once they are given to SatSolver's connect_external_propagator or connect_learner. Every method
 * binds the native member directly, so Python can also call these operations on an instance
 * itself.
 */
#include "python/interfaces/interface_classes.hpp"

#include "python/plugin_factories.hpp"
#include "python/trampolines/learner_trampoline.hpp"
#include "python/trampolines/propagator_trampoline.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/vector.h>

namespace nb = nanobind;
using namespace nb::literals;

void define_propagator_class(nb::module_ &module) {
    using P = Korvanel::Propagator;
    nb::class_<P, Korvanel::Plugin, PropagatorTrampoline> cls(module, "Propagator");
    korvanel_python::def_plugin_factories<P>(cls);
    // This constructor, with the trampoline, is what lets a Python subclass call
    // super().__init__() and get a native object whose callbacks run its overrides.
    cls.def(nb::init<>())
        .def("on_assignment", &P::on_assignment, "lits"_a, "Notifies the propagator of newly assigned literals.")
        .def("on_new_decision_level", &P::on_new_decision_level,
             "Notifies the propagator about a new decision level.")
        .def("on_backtrack", &P::on_backtrack, "new_level"_a,
             "Notifies the propagator that the solver has backtracked.")
        .def("check_found_model", &P::check_found_model, "model"_a,
             "Checks whether a candidate model is acceptable.")
        .def("decide", &P::decide, "Suggests the next branching literal.")
        .def("propagate", &P::propagate, "Performs external propagation.")
        .def("get_reason_clause", &P::get_reason_clause, "propagated_lit"_a,
             "Returns the reason clause for a propagated literal.")
        .def("has_external_clause", &P::has_external_clause,
             "Indicates whether the propagator has an external clause to add.")
        .def("get_external_clause", &P::get_external_clause,
             "Returns an external clause to be added to the solver.");
}

// The learner is asked through is_relevant whether a clause of a given size matters, and is told
// of clauses through learnt.
void define_learner_class(nb::module_ &module) {
    using L = Korvanel::Learner;
    nb::class_<L, Korvanel::Plugin, LearnerTrampoline> cls(module, "Learner");
    korvanel_python::def_plugin_factories<L>(cls);
    cls.def(nb::init<>())
        .def("is_relevant", &L::is_relevant, "size"_a,
             "Determines whether a learnt clause is relevant based on its size.")
        .def("learnt", &L::learnt, "clause"_a, "Reports a learnt clause.");
}
