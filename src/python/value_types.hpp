#pragma once

#include <nanobind/nanobind.h>

// The small value types of the module, each defined once at its place in the
// module's order.
void define_interface_info(nanobind::module_ &module);
void define_special_weights(nanobind::module_ &module);
void define_solving_budget(nanobind::module_ &module);
void define_pb_constraint(nanobind::module_ &module);
void define_maxsat_answer(nanobind::module_ &module);
void define_compression_format(nanobind::module_ &module);
