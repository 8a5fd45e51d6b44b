#pragma once

#include <memory>
#include <vector>

#include "expressions/expression.hpp"

namespace expressions_detail {

// lhs == rhs as (lhs <= rhs) AND (lhs >= rhs).
BooleanExpression splitEquality(const PseudoBooleanOperation& equality);

// The CNF of one comparison other than EQUAL, as linearisation and the
// pseudo-Boolean encoder give it (not yet brought into NNF+).
BooleanExpression encodeComparison(const std::shared_ptr<const PseudoBooleanOperation>& comparison,
                                   const NewAuxFn& new_aux_fn);

// The operands of that CNF's left-nested conjunction (none for true).
std::vector<BooleanExpression> encodeComparisonClauses(
    const std::shared_ptr<const PseudoBooleanOperation>& comparison, const NewAuxFn& new_aux_fn);

}  // namespace expressions_detail
