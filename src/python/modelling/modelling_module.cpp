/*
 * Builds the modelling submodule by preparing exception handling and then defining the node
 * classes, expression functions, variable pool, transformations and container functions, in that
 * order.
 */
#include "python/modelling/modelling_module.hpp"

#include "python/modelling/container_functions.hpp"
#include "python/modelling/exception_readiness.hpp"
#include "python/modelling/expression_functions.hpp"
#include "python/modelling/node_classes.hpp"
#include "python/modelling/transformation_functions.hpp"
#include "python/modelling/variable_pool_class.hpp"

namespace nb = nanobind;

void define_modelling_submodule(nb::module_ &module, const char *name) {
    // Runs before the submodule or any of its contents is created.
    prepareExceptionHandling();
    nb::module_ modelling = module.def_submodule(name);
    define_node_classes(modelling);
    define_expression_functions(modelling);
    define_variable_pool_class(modelling);
    define_transformation_functions(modelling);
    define_container_functions(modelling);
}
