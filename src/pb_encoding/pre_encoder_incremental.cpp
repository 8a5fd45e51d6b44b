// Pre-encoding of constraints whose bounds are tightened later.
#include <algorithm>

#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/pre_encoder.hpp"

using PBEnc::dropConditionals;

std::shared_ptr<IncSimplePBConstraint> PreEncoder::preEncodeIncPBConstraint(
    IncPBConstraint& constraint, ClauseDatabase& formula) {
    const std::vector<int32_t> conds = constraint.getConditionals();
    formula.addConditionals(conds);

    loadAndNormalize(constraint.getWeightedLiterals(), constraint.getComparator(), constraint.getLeq(),
                     constraint.getGeq(), formula);

    if (type != DONTCARE) {
        type = encodableType();
        sort_literals();
        // A looser bound than the sum would only widen the encoding.
        leq = std::min(leq, max_sum);
    }
    dropConditionals(formula, conds.size());

    std::shared_ptr<IncSimplePBConstraint> result =
        comparator == PBEnc::BOTH
            ? std::make_shared<IncSimplePBConstraint>(max_sum, max_weight, offset, type,
                                                      tmpWeightedLits, PBEnc::BOTH, leq,
                                                      std::max<int64_t>(geq, 0))
            : std::make_shared<IncSimplePBConstraint>(max_sum, max_weight, offset, type,
                                                      tmpWeightedLits, PBEnc::LEQ, leq);
    result->addConditionals(conds);
    constraint.setIncSimplePBConstraint(result);
    return result;
}
