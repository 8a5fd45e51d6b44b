/*
 * Tightening for a constraint whose sum is fixed at 0: a bound that still admits 0 adds nothing,
 * and any other adds the unsatisfiable clause under the conditionals.
 */
#include "pb_encoding/incremental_dont_care.hpp"

#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/clause_helpers.hpp"

void IncrementalDontCare::encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager&,
                                       std::vector<int32_t> conditionals) {
    PBEnc::ConditionalScope scope(formula, conditionals);
    if (newGeq > 0) formula.addUnsat();
}

void IncrementalDontCare::encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager&,
                                       std::vector<int32_t> conditionals) {
    PBEnc::ConditionalScope scope(formula, conditionals);
    if (newLeq < 0) formula.addUnsat();
}
