#pragma once

#include "expressions/expression.hpp"

namespace expressions_detail {

// toNnfPlus(removeImplications(expression), transformComparisonOperands) for
// a caller that rebuilds every node of the result (the CNF+ conversion).
// Expressions already in that form (variables, constants, negated variables,
// AND, OR; also below an implication from a variable) are handed on without
// the two rebuilding walks.
BooleanExpression implicationFreeNnfPlus(const BooleanExpression& expression, bool transformComparisonOperands);

// The runtime error for an operation that NNF+ does not allow.
[[noreturn]] void throwInvalidNnfPlus(const BooleanExpression& expression);

}  // namespace expressions_detail
