// At-most-one encoders: the exact clauses and estimates of small cases.
#include <gtest/gtest.h>

#include <memory>

#include "pb_encoding/amo_encoders.hpp"
#include "pb_encoding/amo_group_encoders.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/pb_semantics.hpp"

namespace {

using Clauses = std::vector<std::vector<int>>;

// Builds an at-most-one over x1..xn with unit weights: LEQ 1, or BOTH with both bounds 1 when
// exactlyOne is set.
SimplePBConstraint amo(int n, bool exactlyOne = false) {
    auto terms = pbsem::unitTerms(n);
    return exactlyOne ? SimplePBConstraint(n, 1, PBTYPE::AMO, terms, PBEnc::BOTH, 1, 1)
                      : SimplePBConstraint(n, 1, PBTYPE::AMO, terms, PBEnc::LEQ, 1);
}

template <typename E>
Clauses encodeWith(const SimplePBConstraint& c, std::shared_ptr<PBConfigClass> config = nullptr) {
    if (!config) config = std::make_shared<PBConfigClass>();
    E encoder(config);
    Clauses clauses;
    VectorClauseDatabase db(config, &clauses);
    // Fresh variables start at 100, so every auxiliary in the expected clauses below is 100 or
    // more.
    AuxVarManager aux(100);
    encoder.encode(c, db, aux);
    return clauses;
}

// Asks only for the encoder's size estimate, which need not equal the clauses emitted: nine
// literals below give 36 pairwise clauses but an estimate of 32.
template <typename E>
int64_t estimate(const SimplePBConstraint& c, std::shared_ptr<PBConfigClass> config = nullptr) {
    if (!config) config = std::make_shared<PBConfigClass>();
    E encoder(config);
    return encoder.encodingValue(c);
}

const Clauses kPairs3 = {{-1, -2}, {-1, -3}, {-2, -3}};

TEST(AmoEncoders, ThreeLiterals) {
    EXPECT_EQ(encodeWith<Naive_amo_encoder>(amo(3)), kPairs3);
    EXPECT_EQ(encodeWith<AMO_Encoder>(amo(3)), kPairs3);
    // A chain through 100 and 101: each literal sets its link variable and is forbidden once an
    // earlier link is set, giving 3n − 4 = 5 clauses for three literals.
    EXPECT_EQ(encodeWith<BDD_Seq_Amo>(amo(3)),
              (Clauses{{100, -1}, {-100, 101}, {-100, -2}, {101, -2}, {-101, -3}}));
    Clauses exactly = kPairs3;
    // The naive exactly-one puts its at-least-one clause first; the commander encoding below
    // appends it last.
    exactly.insert(exactly.begin(), {1, 2, 3});
    EXPECT_EQ(encodeWith<Naive_amo_encoder>(amo(3, true)), exactly);
}

TEST(AmoEncoders, NestedSplitsAroundOneFreshVariable) {
    // Five literals split into {x1, x2, 100} and {x3, x4, x5, ¬100}, each constrained by pairs, so
    // 3 + 6 = 9 clauses.
    EXPECT_EQ(encodeWith<AMO_Encoder>(amo(5)),
              (Clauses{{-1, -2}, {-1, -100}, {-2, -100},
                       {-3, -4}, {-3, -5}, {-3, 100}, {-4, -5}, {-4, 100}, {-5, 100}}));
    auto config = std::make_shared<PBConfigClass>();
    AMO_Encoder nested(config);
    const std::pair<int, int64_t> counts[] = {{5, 9}, {6, 12}, {8, 18}, {10, 24}, {20, 54}};
    for (auto [n, clauses] : counts) EXPECT_EQ(nested.clauseCount(n), clauses) << n;
    EXPECT_EQ(estimate<AMO_Encoder>(amo(20)), 54);
}

TEST(AmoEncoders, BinaryCodes) {
    // Two literals need one bit: x1 forces 100 false and x2 forces it true.
    EXPECT_EQ(encodeWith<Binary_AMO_Encoder>(amo(2)), (Clauses{{-1, -100}, {-2, 100}}));
    const Clauses five = encodeWith<Binary_AMO_Encoder>(amo(5));
    EXPECT_EQ(five, (Clauses{{-1, -101}, {-1, -102}, {-2, 101}, {-2, -102},
                             {-3, 101}, {-3, 102}, {-4, 100}, {-4, -101}, {-4, 102},
                             {-5, -100}, {-5, -101}, {-5, 102}}));
    EXPECT_EQ(estimate<Binary_AMO_Encoder>(amo(5)), 15);
}

TEST(AmoEncoders, BimanderHalfGroups) {
    // Half groups for five literals are {x1, x2}, {x3, x4} and {x5}, pairwise inside, each group
    // tied to its own code on 100 and 101.
    EXPECT_EQ(encodeWith<Bimander_amo_encoding>(amo(5)),
              (Clauses{{-1, -2}, {-3, -4}, {-1, -101}, {-2, -101},
                       {-3, 100}, {-4, 100}, {-3, 101}, {-4, 101}, {-5, -100}, {-5, 101}}));
    EXPECT_EQ(estimate<Bimander_amo_encoding>(amo(5)), 12);
    auto fixed = std::make_shared<PBConfigClass>();
    fixed->bimander_group_mode = 2;
    // Three groups for two literals: {x1}, {x2} and an empty one.
    EXPECT_EQ(encodeWith<Bimander_amo_encoding>(amo(2), fixed),
              (Clauses{{-1, -101}, {-2, 100}, {-2, 101}}));
}

TEST(AmoEncoders, CommanderLevels) {
    // Groups {x1..x3}, {x4..x6} and {x7} get pairs, and a true 100, 101 or 102 forbids its group's
    // members. The last four clauses make exactly one of the negations of 100 to 102 true, so only
    // one group may hold a true literal.
    EXPECT_EQ(encodeWith<commander_encoding>(amo(7)),
              (Clauses{{-1, -2}, {-1, -3}, {-2, -3}, {-100, -1}, {-100, -2}, {-100, -3},
                       {-4, -5}, {-4, -6}, {-5, -6}, {-101, -4}, {-101, -5}, {-101, -6},
                       {-102, -7},
                       {100, 101}, {100, 102}, {101, 102}, {-100, -101, -102}}));
    // Three literals fit one group, so only the pairs remain, with no commander variable.
    EXPECT_EQ(encodeWith<commander_encoding>(amo(3)), kPairs3);
    Clauses exactly = kPairs3;
    exactly.push_back({1, 2, 3});
    EXPECT_EQ(encodeWith<commander_encoding>(amo(3, true)), exactly);
}

TEST(AmoEncoders, KProductGridAndPairwiseBelowSplitSize) {
    // Ten literals reach k_product_min_split_size: each gets a row clause from 100 and a column
    // clause from 104 (20 clauses), plus 6 and 3 pairs over the row and column variables.
    const Clauses ten = encodeWith<k_Product>(amo(10));
    EXPECT_EQ(ten.size(), 20u + 6u + 3u);
    EXPECT_EQ(ten[0], (std::vector<int>{-1, 100}));
    EXPECT_EQ(ten[1], (std::vector<int>{-1, 104}));
    EXPECT_EQ(ten[19], (std::vector<int>{-10, 106}));  // x10: coordinates (1, 2)
    EXPECT_EQ(estimate<k_Product>(amo(10)), 35);
    // Nine literals stay below the split size and are encoded by all 36 pairs.
    EXPECT_EQ(encodeWith<k_Product>(amo(9)).size(), 36u);
    EXPECT_EQ(estimate<k_Product>(amo(9)), 32);
}

TEST(AmoEncoders, EstimatesWhereTheChoiceTurns) {
    // 33 literals: k-product 92 beats nested 93 and sequential 95.
    const auto c = amo(33);
    EXPECT_EQ(estimate<AMO_Encoder>(c), 93);
    EXPECT_EQ(estimate<k_Product>(c), 92);
    EXPECT_EQ(estimate<BDD_Seq_Amo>(c), 95);
    EXPECT_EQ(estimate<commander_encoding>(c), 112);
    EXPECT_EQ(estimate<Bimander_amo_encoding>(c), 181);
    EXPECT_EQ(estimate<Binary_AMO_Encoder>(c), 198);
    // Naive estimates n(n + 1) / 2: 33 · 34 / 2 = 561.
    EXPECT_EQ(estimate<Naive_amo_encoder>(c), 561);
}

TEST(AmoEncoders, EstimatesOfLargeListsDoNotWrap) {
    const auto big = amo(100000);
    // 100000 · 100001 / 2 = 5000050000 exceeds 32 bits, so the estimate must be computed in 64.
    EXPECT_EQ(estimate<Naive_amo_encoder>(big), int64_t{100000} * 100001 / 2);
    EXPECT_EQ(estimate<Naive_amo_encoder>(amo(4)), 10);
    // n * n needs 64 bits: 16 * n + n * n / n - n / 2.
    EXPECT_EQ(estimate<Bimander_amo_encoding>(big), 1650000);
    // The sequential estimate is 3n − 4: 299996 here, and 95 for 33 literals.
    EXPECT_EQ(estimate<BDD_Seq_Amo>(big), 299996);
}

TEST(AmoEncoders, ConditionalsOnEveryClauseAndRestored) {
    auto c = amo(4, true);
    c.addConditional(9);
    auto config = std::make_shared<PBConfigClass>();
    Clauses clauses;
    VectorClauseDatabase db(config, &clauses);
    AuxVarManager aux(100);
    commander_encoding commander(config);
    commander.encode(c, db, aux);
    // The constraint's conditional 9 reaches every clause as −9, yet the database's conditional
    // list is empty again afterwards.
    EXPECT_TRUE(db.getConditionals().empty());
    for (const auto& clause : clauses) EXPECT_EQ(clause.back(), -9);
}

}  // namespace
