#pragma once

#include <nanobind/nanobind.h>

// The first step of the module body: exceptions, value types, parameters and
// the interface classes, each defined after what it depends on.
void define_core_types(nanobind::module_ &module);
