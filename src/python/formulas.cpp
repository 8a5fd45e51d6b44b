/*
 * Binds CnfFormula and WcnfFormula as Python subclasses of the container classes, so either can be
 * passed where a container is expected, such as to load_cnf or load_wcnf. The CnfFormula methods
 * pass the formula through formula_shown before reading it; that call checks that a formula lent
 * to a Python method is still readable. The WcnfFormula methods are bound directly to the members.
 * Returned clause lists are copied into new Python lists.
 */
#include "python/formulas.hpp"

#include "python/trampolines/lent_formula.hpp"

#include <korvanel/cnf_formula.hpp>
#include <korvanel/wcnf_formula.hpp>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/vector.h>

#include <cstdint>
#include <vector>

namespace nb = nanobind;
using namespace nb::literals;

namespace {

// Shared by both is_feasible bindings; a partial assignment may yield None.
constexpr const char *kIsFeasibleDoc =
    "Checks if a given (possibly partial) `assignment` is feasible.\n"
    "\n"
    "Args:\n"
    "    assignment: The assignment to check.\n"
    "\n"
    "Returns:\n"
    "    `True` if the assignment is feasible, `False` if it is not, and `None` if the assignment "
    "is partial and its feasibility is undetermined.";

constexpr const char *kCostDoc =
    "Given an assignment, return the sum of the weights for unsatisfied clauses.\n"
    "\n"
    "Args:\n"
    "    assignment: The assignment to check.\n"
    "\n"
    "Returns:\n"
    "    The sum of the weights of the unsatisfied clauses.";

}  // namespace

void define_cnf_formula(nb::module_ &module) {
    using Korvanel::CnfFormula;
    nb::class_<CnfFormula, Korvanel::ClauseContainer>(
        module, "CnfFormula",
        "This class represents a boolean Conjunctive Normal Form (CNF) formula in the DIMACS format.")
        .def(nb::init<>())
        .def(
            "clauses",
            [](const CnfFormula &formula) -> const std::vector<Korvanel::Clause> & {
                // rv_policy::copy turns the returned reference into a new list, so Python keeps no
                // reference into the formula.
                return korvanel_python::formula_shown(formula).clauses();
            },
            nb::rv_policy::copy, "Get the clauses in the formula.")
        .def(
            "is_feasible",
            [](const CnfFormula &formula, const std::vector<int64_t> &assignment) {
                // The Python list arrives converted to a vector of int64_t.
                return korvanel_python::formula_shown(formula).is_feasible(assignment);
            },
            "assignment"_a, kIsFeasibleDoc);
}

void define_wcnf_formula(nb::module_ &module) {
    using Korvanel::WcnfFormula;
    nb::class_<WcnfFormula, Korvanel::WClauseContainer>(
        module, "WcnfFormula",
        "This class represents a weighted boolean Conjunctive Normal Form (WCNF) formula in the DIMACS "
        "format.")
        .def(nb::init<>())
        .def("hard_clauses", &WcnfFormula::hard_clauses, nb::rv_policy::copy, "Get the hard clauses in the formula.")
        .def("soft_clauses", &WcnfFormula::soft_clauses, nb::rv_policy::copy,
             "Get the soft clauses with their weight in the formula.")
        .def("is_feasible", &WcnfFormula::is_feasible, "assignment"_a, kIsFeasibleDoc)
        .def("cost", &WcnfFormula::cost, "assignment"_a, kCostDoc)
        .def("max_weight", &WcnfFormula::max_weight,
             "Get the highest weight from the soft clauses in the formula.");
}
