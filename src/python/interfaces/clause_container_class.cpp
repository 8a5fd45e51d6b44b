/*
 * Exposes the native clause container to Python as ClauseContainer, a subclass of Plugin. The
 * trampoline and the no-argument constructor let a Python subclass build a native container whose
 * virtual operations go to its overrides. Every other operation binds the native member directly,
 * except clone.
 */
#include "python/interfaces/interface_classes.hpp"

#include "python/interfaces/clone_method.hpp"
#include "python/plugin_factories.hpp"
#include "python/trampolines/clause_container_trampoline.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/vector.h>

namespace nb = nanobind;
using namespace nb::literals;

void define_clause_container_class(nb::module_ &module) {
    using Korvanel::ClauseContainer;
    // Plugin must already be bound before this runs, since nanobind resolves the named base at
    // class creation.
    nb::class_<ClauseContainer, Korvanel::Plugin, ClauseContainerTrampoline> cls(module, "ClauseContainer");
    korvanel_python::def_plugin_factories<ClauseContainer>(cls);
    cls.def(nb::init<>())
        .def("max_var", &ClauseContainer::max_var, "Get the largest variable used by the container.")
        .def("set_minimum_var", &ClauseContainer::set_minimum_var, "var"_a,
             "Sets the maximum variable known to the container to at least this one.")
        .def("add_clause", &ClauseContainer::add_clause, "clause"_a, "Add a single clause.")
        .def("add_clauses", &ClauseContainer::add_clauses, "clauses"_a, "Add multiple clauses to the container.")
        .def("num_clauses", &ClauseContainer::num_clauses,
             "Get the number of clauses hold currently by the container.")
        .def("clone", &korvanel_python::clone_method<ClauseContainer>, "Clones the current CNF Container.")
        .def("add_lit", &ClauseContainer::add_lit, "lit"_a, "Add a clause literal by literal.");
}
