/*
 * Any new lower bound adds the clause over all literals under the given conditionals; newGeq is
 * ignored, and new upper bounds add nothing.
 */
#include "pb_encoding/amo_incremental_data.hpp"

#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/clause_helpers.hpp"

void AMOIncrementalData::encodeNewGeq(int64_t, ClauseDatabase& formula, AuxVarManager&,
                                      std::vector<int32_t> conditionals) {
    PBEnc::ConditionalScope scope(formula, conditionals);
    formula.addClause(literals);
}

void AMOIncrementalData::encodeNewLeq(int64_t, ClauseDatabase&, AuxVarManager&, std::vector<int32_t>) {}
