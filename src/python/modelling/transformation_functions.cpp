/*
 * Binds six expression transformations to Python, each forwarding its arguments to one native
 * function under the ExceptionStateReady call guard. Functions that take a generator receive it
 * already converted to NewAuxFn. to_cnf has a one-argument overload that supplies defaultNewAux.
 */
#include "python/modelling/transformation_functions.hpp"

#include "expressions/auxiliary_variables.hpp"
#include "expressions/cnf_conversion.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/full_cnf.hpp"
#include "expressions/implication_removal.hpp"
#include "expressions/nnf_plus.hpp"
#include "python/modelling/callable_casters.hpp"
#include "python/modelling/exception_readiness.hpp"
#include "python/modelling/expression_casters.hpp"
#include "python/modelling/python_callables.hpp"

namespace nb = nanobind;
using namespace nb::literals;

void define_transformation_functions(nb::module_ &m) {
    using B = const BooleanExpression &;
    const auto ready = nb::call_guard<ExceptionStateReady>();
    m.def("remove_implications", [](B expression) { return removeImplications(expression); }, "expression"_a, ready);
    // The second argument of toNnfPlus is fixed at true and cannot be set from Python.
    m.def("to_nnf_plus", [](B expression) { return toNnfPlus(expression, true); }, "expression"_a, ready);
    m.def("nnf_plus_to_cnf_plus", [](B expression) { return nnfPlusToCnfPlus(expression); }, "expression"_a, ready);
    m.def("nnf_plus_to_cnf_plus_tseitin",
          [](B expression, NewAuxFn new_aux_fn) { return nnfPlusToCnfPlusTseitin(expression, std::move(new_aux_fn)); },
          "expression"_a, "new_aux_fn"_a, ready);
    // The second parameter is named var_pool but takes a generator.
    m.def("cnf_plus_to_cnf_tseitin",
          [](B expression, NewAuxFn var_pool) { return cnfPlusToCnfTseitin(expression, std::move(var_pool)); },
          "expression"_a, "var_pool"_a, ready);
    // Without a generator, to_cnf uses defaultNewAux.
    m.def("to_cnf", [](B expression) { return modref(expression, defaultNewAux); }, "expression"_a, ready);
    // Both overloads share one function object, the one handed below to recognizeFullCnfFunction.
    // When to_cnf itself is passed as a CNF transformer, the result is therefore
    // FullCnfTransformer with defaultNewAux rather than a call back into Python.
    m.def("to_cnf", [](B expression, NewAuxFn new_aux_fn) { return modref(expression, std::move(new_aux_fn)); },
          "expression"_a, "new_aux_fn"_a, ready);
    // Called with one argument, this object is modref with defaultNewAux.
    recognizeFullCnfFunction(m.attr("to_cnf"));
}
