// Pre-encoding of constraints whose bounds are tightened later.
#include <algorithm>

#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/pre_encoder.hpp"

using PBEnc::clampToInt64;
using PBEnc::dropConditionals;
using PBEnc::WideInt;

// Runs the incremental pass through loadAndRun as preEncodePBConstraint does, then stores the
// result on the constraint; previewIncPBConstraint below leaves the constraint as it was.
std::shared_ptr<IncSimplePBConstraint> PreEncoder::preEncodeIncPBConstraint(
    IncPBConstraint& constraint, ClauseDatabase& formula) {
    std::shared_ptr<IncSimplePBConstraint> result =
        loadAndRun(constraint.getWeightedLiterals(),
                   [&](auto weight) { return preEncodeIncLoaded<decltype(weight)>(constraint, formula); });
    constraint.setIncSimplePBConstraint(result);
    return result;
}

std::shared_ptr<IncSimplePBConstraint> PreEncoder::previewIncPBConstraint(const IncPBConstraint& constraint,
                                                                          ClauseDatabase& formula) {
    return loadAndRunSilently(constraint.getWeightedLiterals(),
                              [&](auto weight) { return preEncodeIncLoaded<decltype(weight)>(constraint, formula); });
}

template <typename Weight>
std::shared_ptr<IncSimplePBConstraint> PreEncoder::preEncodeIncLoaded(const IncPBConstraint& constraint,
                                                                      ClauseDatabase& formula) {
    const std::vector<int32_t>& conds = constraint.getConditionals();
    formula.addConditionals(conds);
    normalize<Weight>(constraint.getComparator(), constraint.getLeq(), constraint.getGeq(), formula);

    // Unlike preEncodeLoaded, no BOTH or LEQ rule settles anything here, and classifyAs is not
    // used, so the type is set without being counted.
    if (type != DONTCARE) {
        type = encodableType();
        sort_literals<Weight>();
        // A looser bound than the sum would only widen the encoding.
        leq = std::min(leq, max_sum);
    }
    // The conditionals go before refuseIfOutOfRange, so a throw does not leave them pushed on the
    // database.
    dropConditionals(formula, conds.size());
    refuseIfOutOfRange();

    std::vector<PBEnc::WeightedLit> none;
    // A negative lower bound never restricts a sum of positive weights, so geq is held at 0;
    // offset, the shift already applied to leq and geq, is passed on with the result.
    std::shared_ptr<IncSimplePBConstraint> result =
        comparator == PBEnc::BOTH
            ? std::make_shared<IncSimplePBConstraint>(clampToInt64(max_sum), clampToInt64(max_weight), offset,
                                                      type, none, PBEnc::BOTH, clampToInt64(leq),
                                                      clampToInt64(std::max<WideInt>(geq, 0)))
            : std::make_shared<IncSimplePBConstraint>(clampToInt64(max_sum), clampToInt64(max_weight), offset,
                                                      type, none, PBEnc::LEQ, clampToInt64(leq));
    appendNarrowedTerms<Weight>(result->getWeightedLiterals());
    result->addConditionals(conds);
    return result;
}
