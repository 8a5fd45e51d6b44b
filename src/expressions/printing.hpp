#pragma once

#include <string>

#include "expressions/expression.hpp"

// Fully parenthesised text of an expression, e.g. "(x) & ((y) | (1))".
std::string toString(const BooleanExpression& expression);
std::string toString(const IntegerExpression& expression);
