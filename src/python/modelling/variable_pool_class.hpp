#pragma once

#include <nanobind/nanobind.h>

// The class DimacsVariablePool: three constructors (empty, from (name, id)
// pairs, from a mapping), get_variable, decode_literal and new_aux.
void define_variable_pool_class(nanobind::module_ &module);
