#pragma once

#include <nanobind/nanobind.h>

// add_to_container and add_to_weighted_container.
void define_container_functions(nanobind::module_ &module);
