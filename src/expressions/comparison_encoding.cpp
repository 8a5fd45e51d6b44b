#include "expressions/comparison_encoding.hpp"

#include "expressions/linearization.hpp"
#include "expressions/pb_clauses.hpp"
#include "pb_encoding/pb_encoder.hpp"

namespace expressions_detail {

BooleanExpression encodeComparison(const std::shared_ptr<const PseudoBooleanOperation>& comparison,
                                   const NewAuxFn& new_aux_fn) {
    LinearForm form = linearizePseudoBooleanOperation(comparison);
    PbEncoder encoder;
    return encodePseudoBooleanConstraint(form.terms, form.bound, encoder, new_aux_fn);
}

}  // namespace expressions_detail
