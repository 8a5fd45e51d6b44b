#pragma once

#include <nanobind/nanobind.h>

// The constructor functions And to GreaterThan, to_string, evaluate and parse.
void define_expression_functions(nanobind::module_ &module);
