#pragma once

#include "expressions/expression.hpp"

// Negation normal form over variables, constants and comparisons: NOT only
// on variables, AND and OR the only connectives, negated comparisons folded
// into their operator. With transformComparisonOperands the Boolean parts
// of comparison operands are converted too; otherwise they are kept as is.
BooleanExpression toNnfPlus(const BooleanExpression& expression, bool transformComparisonOperands);
