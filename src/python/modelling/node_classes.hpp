#pragma once

#include <nanobind/nanobind.h>

// The six expression node classes with their properties, operators and
// nested Type enumerations, in this order: Bool, UnaryOperation,
// BinaryOperation, UnaryIntegerOperation, BinaryIntegerOperation,
// PseudoBooleanOperation.
void define_node_classes(nanobind::module_ &module);
