#pragma once

#include <memory>
#include <vector>

#include "expressions/expression.hpp"

// The operands, left to right, of the maximal chain of nodes of the root's type.
std::vector<BooleanExpression> flattenBinaryOperation(
    const std::shared_ptr<const BinaryOperation>& operation);

namespace expressions_detail {

// The left-nested conjunction of the operands, in order; true when there are none.
BooleanExpression leftNestedConjunction(const std::vector<BooleanExpression>& operands);

}  // namespace expressions_detail
