#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/inc_pb_constraint.hpp"
#include "pb_encoding/inc_simple_pb_constraint.hpp"
#include "pb_encoding/pb_config_class.hpp"
#include "pb_encoding/pb_constraint.hpp"
#include "pb_encoding/simple_pb_constraint.hpp"
#include "pb_encoding/statistic.hpp"

// Normalises a constraint for the encoders, settles trivial cases with their
// clauses and classifies the rest as at-most-one, at-most-k or general.
class PreEncoder {
public:
    // With a null stats the pre-encoder keeps a record of its own.
    PreEncoder(std::shared_ptr<PBConfigClass> config, statistic* stats);
    PreEncoder(const PreEncoder&) = delete;
    PreEncoder& operator=(const PreEncoder&) = delete;
    virtual ~PreEncoder();

    SimplePBConstraint preEncodePBConstraint(const PBEnc::PBConstraint& constraint, ClauseDatabase& formula);
    std::shared_ptr<IncSimplePBConstraint> preEncodeIncPBConstraint(IncPBConstraint& constraint,
                                                                    ClauseDatabase& formula);

private:
    // Loads the working state and runs the normalisation steps up to the
    // trivial-constraint check (GEQ turned into LEQ, literals joined,
    // weights made positive, bounds shifted, over-heavy literals removed).
    void loadAndNormalize(const std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator,
                          int64_t leq, int64_t geq, ClauseDatabase& formula);
    void join_duplicat_literals();
    void normalize_variables();
    void remove_lits_with_w_greater_leq_and_check_isamk(ClauseDatabase& formula);
    void check_for_trivial_constraints(ClauseDatabase& formula);
    void sort_literals();
    // PB, or AMO/AMK when every weight is 1 (AMO for the bound 1).
    PBTYPE encodableType() const;
    // Sets the type and counts the classification.
    void classifyAs(PBTYPE encodable);
    // Type DONTCARE, settled by the clause of all negated literals.
    void settleByNotAllClause(ClauseDatabase& formula);

    // Collects the literals (negated when `negate`) into the clause buffer and adds it.
    void emitAllLiterals(ClauseDatabase& formula, bool negate);
    void emitUnit(ClauseDatabase& formula, int32_t lit);

    std::vector<PBEnc::WeightedLit> tmpWeightedLits;
    std::vector<int32_t> tmpClause;
    int64_t max_weight = 0;
    int64_t max_sum = 0;
    int64_t offset = 0;
    PBTYPE type = PB;
    bool all_ones = false;
    int32_t n = 0;
    int64_t leq = 0;
    int64_t geq = 0;
    PBEnc::Comparator comparator = PBEnc::LEQ;
    std::shared_ptr<PBConfigClass> config;
    std::unique_ptr<statistic> ownedStats;  // when no record is given
    statistic* stats;
};
