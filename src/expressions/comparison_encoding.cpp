#include "expressions/comparison_encoding.hpp"

#include "expressions/flattening.hpp"
#include "expressions/linearization.hpp"
#include "expressions/nodes.hpp"
#include "expressions/pb_clauses.hpp"
#include "pb_encoding/pb_encoder.hpp"

namespace expressions_detail {

BooleanExpression splitEquality(const PseudoBooleanOperation& equality) {
    return And(LessOrEqual(equality.lhs, equality.rhs), GreaterOrEqual(equality.lhs, equality.rhs));
}

std::vector<BooleanExpression> encodeComparisonClauses(
    const std::shared_ptr<const PseudoBooleanOperation>& comparison, const NewAuxFn& new_aux_fn) {
    LinearForm form = linearizePseudoBooleanOperation(comparison);
    PbEncoder encoder;
    return encodePseudoBooleanClauses(form.terms, form.bound, encoder, new_aux_fn);
}

BooleanExpression encodeComparison(const std::shared_ptr<const PseudoBooleanOperation>& comparison,
                                   const NewAuxFn& new_aux_fn) {
    return leftNestedConjunction(encodeComparisonClauses(comparison, new_aux_fn));
}

}  // namespace expressions_detail
