/*
 * Turns pseudo-Boolean comparisons into clauses. An equality is split into two inequalities; any
 * other comparison is linearised and encoded, and encodeComparison joins the resulting clauses
 * into one left-nested conjunction.
 */
#include "expressions/comparison_encoding.hpp"

#include "expressions/flattening.hpp"
#include "expressions/linearization.hpp"
#include "expressions/nodes.hpp"
#include "pb_encoding/pb_encoder.hpp"

namespace expressions_detail {

BooleanExpression splitEquality(const PseudoBooleanOperation& equality) {
    return And(LessOrEqual(equality.lhs, equality.rhs), GreaterOrEqual(equality.lhs, equality.rhs));
}

EncodedClauses encodeNumbered(const std::shared_ptr<const PseudoBooleanOperation>& comparison,
                              const NewAuxFn& new_aux_fn, AuxiliaryForm form) {
    const LinearForm linear = linearizePseudoBooleanOperation(comparison);
    // Each call builds its own PbEncoder, so no encoder state carries over from one comparison to
    // the next.
    PbEncoder encoder;
    return EncodedClauses::encode(linear.terms, linear.bound, encoder, new_aux_fn, form);
}

BooleanExpression encodeComparison(const std::shared_ptr<const PseudoBooleanOperation>& comparison,
                                   const NewAuxFn& new_aux_fn) {
    return leftNestedConjunction(encodeNumbered(comparison, new_aux_fn, AuxiliaryForm::Nodes).clauseExpressions());
}

}  // namespace expressions_detail
