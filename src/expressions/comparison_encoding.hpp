#pragma once

#include <memory>

#include "expressions/encoded_clauses.hpp"
#include "expressions/expression.hpp"

namespace expressions_detail {

// lhs == rhs as (lhs <= rhs) AND (lhs >= rhs).
BooleanExpression splitEquality(const PseudoBooleanOperation& equality);

// The CNF of one comparison other than EQUAL, as linearisation and the
// pseudo-Boolean encoder give it (not yet brought into NNF+).
BooleanExpression encodeComparison(const std::shared_ptr<const PseudoBooleanOperation>& comparison,
                                   const NewAuxFn& new_aux_fn);

// The clauses of that CNF in the encoder's numbers.
EncodedClauses encodeNumbered(const std::shared_ptr<const PseudoBooleanOperation>& comparison,
                              const NewAuxFn& new_aux_fn, AuxiliaryForm form);

}  // namespace expressions_detail
