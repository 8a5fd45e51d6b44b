#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "expressions/expression.hpp"

// Truth value of a Boolean expression under an assignment of its variables
// (looked up by name; a missing name is std::out_of_range "map::at").
bool evaluate(const BooleanExpression& expression, const std::map<std::string, bool>& assignment);

// Value of an integer expression; signed 32-bit arithmetic that wraps.
int32_t evaluateInteger(const IntegerExpression& expression,
                        const std::map<std::string, bool>& assignment);
