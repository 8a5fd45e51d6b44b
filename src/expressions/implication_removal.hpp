#pragma once

#include "expressions/expression.hpp"

// Rewrites IF and IFF into AND, OR and NOT everywhere, also inside the
// integer operands of comparisons. XOR is kept.
BooleanExpression removeImplications(const BooleanExpression& expression);
