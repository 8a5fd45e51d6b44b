#pragma once

#include <string>

#include "expressions/expression.hpp"

// Each Bool occurrence of `e`, left to right, numbered by the first
// occurrence of the same object: "0 1 0 " for a & b & a when both a are one
// node, "0 1 2 " when they are not.
std::string sharing(const BooleanExpression& e);
