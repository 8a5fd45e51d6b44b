/*
 * Registers add_to_container and add_to_weighted_container, which turn expressions into clauses.
 * Each lambda receives arguments already converted by the expression and callable casters, so an
 * expression is a shared node or a constant, and the transformer wraps any Python callable (None
 * is refused). Each lambda forwards these to the native function of the same name. The
 * ExceptionStateReady call guard is built before each body runs, so the thread's exception state
 * exists before the heavy allocation starts and a later bad_alloc can still be reported.
 */
#include "python/modelling/container_functions.hpp"

#include <nanobind/stl/shared_ptr.h>

#include <korvanel/clause_container.hpp>
#include <korvanel/wclause_container.hpp>

#include <memory>

#include "expressions/clause_extraction.hpp"
#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/weighted_clauses.hpp"
#include "python/modelling/callable_casters.hpp"
#include "python/modelling/exception_readiness.hpp"
#include "python/modelling/expression_casters.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace {

// Docstring of add_to_container: the expression is transformed by cnf_transformer, then its
// clauses go into the container, with variables from var_pool.
constexpr const char *kAddToContainerDoc =
    "Transforms a boolean expression into CNF and appends the resulting clauses\nto the given clause "
    "container.\n\nArgs:\n  expression: Boolean expression to add to the container.\n  cnf_transformer: "
    "Transformation applied to the expression.\n  container: Clause container where the clauses are added.\n  "
    "var_pool: Variable pool used to allocate and resolve DIMACS variables.\n";

// Docstring of add_to_weighted_container. For example, the objective 3*x + 5 yields a soft clause
// x of weight 3 and returns 5, so a solution with x true scores 5 + 3 = 8.
constexpr const char *kAddToWeightedContainerDoc =
    "Encodes an optimization objective and hard constraints into a weighted\nclause container.\n\nThe objective "
    "expression must be linear. The hard constraints are first\ntransformed using the provided CNF "
    "transformation function before being\nencoded and added as hard clauses. Terms in the objective that are "
    "not\nclauses are reified.\n\nThe objective is maximised: each term c * e becomes a soft constraint e\nof "
    "weight c (~e of weight -c when c is negative), so an optimal solution\nof the container maximises the "
    "objective, whose value is the returned\nvalue plus the weight of the satisfied soft clauses. To minimise, "
    "pass\nthe negated objective.\n\nThe returned value corresponds to the constant component of the "
    "objective\nexpression.\n\nArgs:\n  obj: Linear integer objective expression to encode.\n  subject_to: "
    "Boolean constraints that must hold.\n  cnf_transformer: Transformation applied to constraint expressions "
    "prior to CNF\n    conversion.\n  container: Weighted clause container where the clauses are added.\n  "
    "var_pool: Variable pool used to allocate and resolve DIMACS variables.\n\nReturns:\n  The constant "
    "component of the objective expression.\n";

}  // namespace

void define_container_functions(nb::module_ &m) {
    // The pool arrives as a shared reference to the Python object's own
    // pool, which keeps that object alive while native code holds it.
    m.def(
        "add_to_container",
        [](const BooleanExpression &expression, const CnfTransformer &cnf_transformer,
           Korvanel::ClauseContainer &container, std::shared_ptr<DimacsVariablePool> var_pool) {
            // Moving the pool hands the lambda's reference on, so the pool stays alive exactly as
            // long as native code holds it.
            add_to_container(expression, cnf_transformer, container, std::move(var_pool));
        },
        "expression"_a, "cnf_transformer"_a, "container"_a, "var_pool"_a, nb::call_guard<ExceptionStateReady>(),
        kAddToContainerDoc);
    // The guard and the pool reference work as for add_to_container; this function also encodes
    // the objective.
    m.def(
        "add_to_weighted_container",
        [](const IntegerExpression &obj, const BooleanExpression &subject_to, const CnfTransformer &cnf_transformer,
           Korvanel::WClauseContainer &container, std::shared_ptr<DimacsVariablePool> var_pool) {
            // The constant component of the objective is returned and converted back to a Python
            // value by nanobind.
            return add_to_weighted_container(obj, subject_to, cnf_transformer, container, std::move(var_pool));
        },
        "obj"_a, "subject_to"_a, "cnf_transformer"_a, "container"_a, "var_pool"_a,
        nb::call_guard<ExceptionStateReady>(), kAddToWeightedContainerDoc);
}
