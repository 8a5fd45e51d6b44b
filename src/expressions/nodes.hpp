#pragma once

// The expression nodes, their value types and the constructor functions.
#include "expressions/binary_integer_operation.hpp"
#include "expressions/binary_operation.hpp"
#include "expressions/bool_node.hpp"
#include "expressions/constructors.hpp"
#include "expressions/expression.hpp"
#include "expressions/pseudo_boolean_operation.hpp"
#include "expressions/unary_integer_operation.hpp"
#include "expressions/unary_operation.hpp"
