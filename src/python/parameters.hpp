#pragma once

#include <nanobind/nanobind.h>

// ParameterSpace, Parameter with its four scalar kinds, then the eleven
// interface parameter classes.
void define_parameter_space(nanobind::module_ &module);
void define_parameter_classes(nanobind::module_ &module);
void define_interface_parameter_classes(nanobind::module_ &module);
