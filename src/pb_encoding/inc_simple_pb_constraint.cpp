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

// Translation of a bound by the normalisation constant, held at the 64-bit
// limits: every bound it is compared with lies within them, so a held value
// compares as the exact one does.
int64_t translated(int64_t bound, PBEnc::WideInt offset) { return PBEnc::clampToInt64(bound + offset); }

IncrementalData& requireData(const std::shared_ptr<IncrementalData>& data) {
    if (!data) throw std::logic_error("incremental constraint has no encoding to tighten");
    return *data;
}

}  // namespace

void IncSimplePBConstraint::encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars) {
    leq = translated(newLeq, normalized_offset);
    if (leq >= init_leq) {
        leq = init_leq;
        return;
    }
    if (leq < 0 || leq < geq) {
        PBEnc::ConditionalScope scope(formula, conditionals);
        formula.addUnsat();
    } else if (leq != 0) {
        requireData(incremental_data).encodeNewLeq(leq, formula, auxvars, conditionals);
    } else {
        PBEnc::ConditionalScope scope(formula, conditionals);
        for (const auto& wl : weighted_literals) formula.addClause(-wl.lit);
    }
}

void IncSimplePBConstraint::encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars) {
    geq = translated(newGeq, normalized_offset);
    if (geq <= init_geq) {
        geq = init_geq;
        return;
    }
    if (geq > leq) {
        PBEnc::ConditionalScope scope(formula, conditionals);
        formula.addUnsat();
    } else if (geq > 0) {
        requireData(incremental_data).encodeNewGeq(geq, formula, auxvars, conditionals);
    }
}
