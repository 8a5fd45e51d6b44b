/*
 * Defines the module's core classes in a fixed order. A bound class must follow any base it names,
 * as CnfFormula follows ClauseContainer, so moving a call ahead of what it depends on can fail
 * when the module loads.
 */
#include "python/core_types.hpp"

#include "python/exceptions.hpp"
#include "python/interfaces/interface_classes.hpp"
#include "python/parameters.hpp"
#include "python/value_types.hpp"

namespace nb = nanobind;

void define_core_types(nb::module_ &module) {
    define_plugin_exceptions(module);
    define_interface_info(module);
    define_special_weights(module);
    define_solving_budget(module);
    define_pb_constraint(module);
    define_plugin_class(module);
    define_parameter_space(module);
    define_parameter_classes(module);
    define_interface_parameter_classes(module);
    define_clause_container_class(module);
    define_sat_solver_classes(module);
    define_propagator_class(module);
    define_learner_class(module);
    define_pb_to_cnf_encoder_class(module);
    define_cnf_to_pb_decoder_class(module);
    define_wclause_container_class(module);
    define_maxsat_solver_classes(module);
    define_maxsat_answer(module);
}
