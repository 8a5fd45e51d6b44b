// Pre-encoding of constraints whose bounds are tightened later.
#include <algorithm>

#include "pb_encoding/pre_encoder.hpp"

std::shared_ptr<IncSimplePBConstraint> PreEncoder::preEncodeIncPBConstraint(
    IncPBConstraint& constraint, ClauseDatabase& formula) {
    const std::vector<int32_t> conds = constraint.getConditionals();
    formula.addConditionals(conds);

    tmpWeightedLits = constraint.getWeightedLiterals();
    comparator = constraint.getComparator();
    leq = constraint.getLeq();
    geq = constraint.getGeq();
    n = static_cast<int32_t>(tmpWeightedLits.size());
    offset = 0;
    max_sum = 0;
    max_weight = 0;
    type = PB;
    all_ones = false;

    if (comparator == PBEnc::GEQ) {
        comparator = PBEnc::LEQ;
        leq = -geq;
        for (auto& wl : tmpWeightedLits) wl.weight = -wl.weight;
    }
    join_duplicat_literals();
    normalize_variables();
    leq += offset;
    geq += offset;
    remove_lits_with_w_greater_leq_and_check_isamk(formula);
    check_for_trivial_constraints(formula);

    if (type != DONTCARE) {
        if (all_ones)
            type = leq == 1 ? AMO : AMK;
        else
            type = PB;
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
