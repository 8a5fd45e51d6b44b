#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "expressions/expression.hpp"

// Truth value of a Boolean expression under an assignment of its variables
// (looked up by name; a missing name is std::out_of_range "map::at").
// Comparisons compare the exact values of their sides; a side whose value
// does not fit in 64 bits is a runtime error.
bool evaluate(const BooleanExpression& expression, const std::map<std::string, bool>& assignment);

// Value of an integer expression, wrapped to signed 32 bits.
int32_t evaluateInteger(const IntegerExpression& expression,
                        const std::map<std::string, bool>& assignment);
