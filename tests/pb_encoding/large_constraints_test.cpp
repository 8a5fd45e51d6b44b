// Constraints over a million literals go through the sorting-network paths
// without exhausting the stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/pb2cnf.hpp"
#include "pb_encoding/pre_encoder.hpp"
#include "pb_encoding/sorting_networks.hpp"

using PBEnc::PBConstraint;
using PBEnc::WeightedLit;

// At most 10 of a million distinct literals, through the driver's
// cardinality (sorting-network) encoder, under a conditional.
TEST(LargeConstraintsTest, MillionLiteralAtMostK) {
    constexpr int n = 1000000;
    std::vector<WeightedLit> lits;
    lits.reserve(n);
    for (int v = 1; v <= n; ++v) lits.emplace_back(v, 1);
    PBConstraint c(lits, PBEnc::LEQ, 10);
    c.addConditional(n + 1);
    auto config = std::make_shared<PBConfigClass>();
    config->amk_encoder = AMK_ENCODER::CARD;
    CountingClauseDatabase db(config);
    AuxVarManager aux(n + 2);
    PB2CNF driver(config);
    driver.encode(c, db, aux);
    EXPECT_GT(db.getNumberOfClauses(), uint64_t(n));
    EXPECT_TRUE(db.getConditionals().empty());
    EXPECT_FALSE(db.isSetToUnsat());
}

// A cardinality constraint over a million literal occurrences (a thousand
// variables, each 700 times positive and 300 times negated) through
// pre-encoding and the mixed-radix sorting-network encoder.
TEST(LargeConstraintsTest, MillionOccurrencesThroughSortingNetworks) {
    constexpr int variables = 1000;
    constexpr int occurrences = 1000;
    std::vector<WeightedLit> lits;
    lits.reserve(variables * occurrences);
    for (int i = 0; i < occurrences; ++i)
        for (int v = 1; v <= variables; ++v) lits.emplace_back(i < 700 ? v : -v, 1);
    lits.emplace_back(1, 1);
    const PBConstraint c(lits, PBEnc::BOTH, int64_t(occurrences) * variables / 2 + 600, 10);
    auto config = std::make_shared<PBConfigClass>();
    CountingClauseDatabase db(config);
    AuxVarManager aux(variables + 1);
    PreEncoder pre(config, nullptr);
    const SimplePBConstraint s = pre.preEncodePBConstraint(c, db);
    ASSERT_EQ(s.getType(), PB);
    ASSERT_EQ(s.getN(), variables);
    SortingNetworks encoder(config);
    encoder.encode(s, db, aux);
    EXPECT_GT(db.getNumberOfClauses(), 0u);
    EXPECT_FALSE(db.isSetToUnsat());
}
