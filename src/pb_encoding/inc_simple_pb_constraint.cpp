/*
 * Tightens the bounds of a normalised constraint: each new bound is shifted by the stored
 * normalisation offset and checked against the initial and opposite bounds. It is then either
 * ignored, turned into clauses written here, or passed to the attached incremental data, which the
 * encoder must have set before a step needs it.
 */
#include "pb_encoding/inc_simple_pb_constraint.hpp"

#include <stdexcept>

#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/clause_helpers.hpp"

IncSimplePBConstraint::IncSimplePBConstraint(int64_t maxSum, int64_t maxWeight, PBEnc::WideInt offset, PBTYPE type,
                                             std::vector<PBEnc::WeightedLit>& literals,
                                             PBEnc::Comparator comparator, int64_t leq, int64_t geq)
    : SimplePBConstraint(maxSum, maxWeight, type, literals, comparator, leq, geq),
      normalized_offset(offset),
      init_leq(leq),
      init_geq(geq) {}

IncSimplePBConstraint::IncSimplePBConstraint(int64_t maxSum, int64_t maxWeight, PBEnc::WideInt offset, PBTYPE type,
                                             std::vector<PBEnc::WeightedLit>& literals,
                                             PBEnc::Comparator comparator, int64_t leq)
    : SimplePBConstraint(maxSum, maxWeight, type, literals, comparator, leq),
      normalized_offset(offset),
      init_leq(leq),
      init_geq(0) {}

namespace {

IncrementalData& requireData(const std::shared_ptr<IncrementalData>& data) {
    if (!data) throw std::logic_error("incremental constraint has no encoding to tighten");
    return *data;
}

}  // namespace

// A new bound is translated by the normalisation constant and compared
// exactly; it is kept held at the 64-bit limits, which only a bound that is
// set back or makes the constraint unsatisfiable can reach.
void IncSimplePBConstraint::encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars) {
    const PBEnc::WideInt translated = newLeq + normalized_offset;
    leq = PBEnc::clampToInt64(translated);
    if (translated >= init_leq) {
        leq = init_leq;
        return;
    }
    // Treated as unsatisfiable and written under the conditionals; e.g. offset 3 with newLeq -5
    // gives -2.
    if (translated < 0 || translated < geq) {
        PBEnc::ConditionalScope scope(formula, conditionals);
        formula.addUnsat();
    } else if (translated != 0) {
        requireData(incremental_data).encodeNewLeq(leq, formula, auxvars, conditionals);
    } else {
        PBEnc::ConditionalScope scope(formula, conditionals);
        for (const auto& wl : weighted_literals) formula.addClause(-wl.lit);
    }
}

void IncSimplePBConstraint::encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars) {
    const PBEnc::WideInt translated = newGeq + normalized_offset;
    geq = PBEnc::clampToInt64(translated);
    if (translated <= init_geq) {
        geq = init_geq;
        return;
    }
    // A lower bound above the current upper bound cannot hold; one at or below 0 but above
    // init_geq writes nothing.
    if (translated > leq) {
        PBEnc::ConditionalScope scope(formula, conditionals);
        formula.addUnsat();
    } else if (translated > 0) {
        requireData(incremental_data).encodeNewGeq(geq, formula, auxvars, conditionals);
    }
}
