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

// Exact value of an integer expression under an assignment, the one that
// comparisons use: a step whose value does not fit in 64 bits is a runtime
// error (a product with an exact 0 is 0, whatever the other factor).
int64_t evaluateInteger(const IntegerExpression& expression,
                        const std::map<std::string, bool>& assignment);
