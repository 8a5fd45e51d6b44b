// The sorting-network encoder: base choice, exact semantics over random
// constraints, bounds at the 32-bit edge, conditionals and a huge input.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/sorting_networks.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/child_process.hpp"
#include "support/pb_test_kit.hpp"

using PBEnc::PBConstraint;
using PBEnc::WeightedLit;

namespace {

std::shared_ptr<PBConfigClass> defaultConfig() { return std::make_shared<PBConfigClass>(); }

struct BaseCase {
    std::vector<int64_t> weights;
    std::vector<int32_t> base;
    int32_t cost;
};

// Keeps the test names readable (GoogleTest would print the raw bytes).
void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.weights.size() << " weights, cost " << c.cost; }

class BaseChoiceTest : public testing::TestWithParam<BaseCase> {};

}  // namespace

TEST_P(BaseChoiceTest, PicksTheCheapestBaseFoundFirst) {
    auto config = defaultConfig();
    SortingNetworks encoder(config);
    int32_t cost = 0;
    EXPECT_EQ(encoder.chooseBase(GetParam().weights, cost), GetParam().base);
    EXPECT_EQ(cost, GetParam().cost);
}

INSTANTIATE_TEST_SUITE_P(Cases, BaseChoiceTest,
                         testing::Values(BaseCase{{1, 1, 1, 1, 1}, {}, 5}, BaseCase{{3, 3, 3}, {3}, 3},
                                         BaseCase{{1, 2, 4, 8}, {2, 2, 2}, 4}, BaseCase{{2, 3}, {2}, 3},
                                         BaseCase{{6, 6}, {2, 3}, 2},
                                         // a deep search over large weights
                                         BaseCase{{1000000007, 999999937, 123456789, 987654321, 555555555, 31415926},
                                                  {3, 3, 2, 2, 2, 3, 17, 3, 7, 2, 2, 2, 5, 2, 2, 5, 2, 2, 2, 2},
                                                  85},
                                         BaseCase{{int64_t(1) << 40, (int64_t(1) << 40) + 3, 6},
                                                  std::vector<int32_t>(40, 2), 8}));

TEST(SortingNetworksTest, EstimateAndRadices) {
    auto config = defaultConfig();
    config->max_clauses_per_constraint = 10;
    SortingNetworks a(config), b(config);
    const SimplePBConstraint any(3, 2, PB, {{1, 2}, {2, 1}}, PBEnc::LEQ, 2);
    EXPECT_EQ(a.encodingValue(any), 9);
    // Weights beyond 2^31 that some base still handles, and weights whose
    // quotients overflow under every radix, which no base handles.
    const int64_t big = int64_t(1) << 40;
    const SimplePBConstraint wide(2 * big, big, PB, {{1, big}, {2, big}}, PBEnc::LEQ, big);
    EXPECT_EQ(a.encodingValue(wide), 9);
    const int64_t huge = int64_t(1) << 62;
    std::vector<WeightedLit> heavy;
    for (int v = 1; v <= 40; ++v) heavy.push_back({v, huge});
    const SimplePBConstraint hopeless(0, huge, PB, heavy, PBEnc::LEQ, huge);
    EXPECT_EQ(a.encodingValue(hopeless), -1);
    EXPECT_THROW(a.buildConstraint(hopeless), std::invalid_argument);
    const SimplePBConstraint farVariable(3, 2, PB, {{1, 2}, {-(1 << 30), 1}}, PBEnc::LEQ, 2);
    EXPECT_EQ(a.encodingValue(farVariable), -1);
    EXPECT_THROW(a.buildConstraint(farVariable), std::invalid_argument);
    EXPECT_EQ(a.getPrimes(), (std::vector<int>{2, 3, 5, 7, 11, 13, 17}));
    EXPECT_EQ(b.getPrimes(), a.getPrimes());
    EXPECT_NE(&b.getPrimes(), &a.getPrimes());
}

TEST(SortingNetworksTest, EncodesRandomConstraintsExactly) {
    std::mt19937 rng(3);
    for (bool cache : {false, true}) {
        auto config = defaultConfig();
        config->use_formula_cache = cache;
        for (int round = 0; round < 400; ++round) {
            const PBConstraint c = pbtest::randomConstraint(rng);
            ASSERT_TRUE(pbtest::encodesExactly(pbtest::preEncodeThen<SortingNetworks>, c, config)) << "round " << round;
        }
    }
}

TEST(SortingNetworksTest, ConditionalsOnEveryClauseAndRestored) {
    auto config = defaultConfig();
    VectorClauseDatabase db(config);
    db.addConditional(20);
    AuxVarManager aux(30);
    SimplePBConstraint s(6, 3, PB, {{1, 3}, {2, 2}, {3, 1}}, PBEnc::LEQ, 3);
    s.addConditionals({21, -22});
    SortingNetworks encoder(config);
    encoder.encode(s, db, aux);
    EXPECT_EQ(db.getConditionals(), (std::vector<int>{20}));
    EXPECT_TRUE(FormulaClass::nodes.empty());  // the network is not kept alive after encoding
    ASSERT_FALSE(db.getClauses().empty());
    for (const auto& clause : db.getClauses()) {
        ASSERT_GE(clause.size(), 3u);
        EXPECT_EQ((std::vector<int>(clause.end() - 3, clause.end())), (std::vector<int>{-20, -21, 22}));
    }
}

// The clauses of x1 + x2 + x3 <= 1 in order, from a process whose node
// counter is as after loading (node codes decide the operand order).
TEST(SortingNetworksTest, ExactClausesOfAnAtMostOne) {
    pbtest::expectInChild(
        [] {
            auto config = defaultConfig();
            VectorClauseDatabase db(config);
            AuxVarManager aux(10);
            SortingNetworks encoder(config);
            encoder.encode(SimplePBConstraint(3, 1, AMO, {{1, 1}, {2, 1}, {3, 1}}, PBEnc::LEQ, 1), db, aux);
            const std::vector<std::vector<int>> expected{{-12, -2}, {-12, -1}, {11, -3, 12}, {-10, -11},
                                                         {13, -2, -1},  {-10, -13}, {10}};
            return db.getClauses() == expected;
        },
        true);
}

// 2 x1 + 2 x2 + x3 over the base [2]: the upper part is built before the
// lower one, and a LEQ constraint has no lower part (codes from load time).
TEST(SortingNetworksTest, UpperPartBuiltFirst) {
    pbtest::expectInChild(
        [] {
            auto config = defaultConfig();
            CountingClauseDatabase installs(config);
            SortingNetworks encoder(config);
            const std::vector<WeightedLit> lits{{1, 2}, {2, 2}, {3, 1}};
            const auto both = encoder.buildConstraint(SimplePBConstraint(5, 2, PB, lits, PBEnc::BOTH, 2, 2));
            const auto upperOnly = encoder.buildConstraint(SimplePBConstraint(5, 2, PB, lits, PBEnc::LEQ, 2));
            pbtest::Checks check;
            check.expect(both->data == 32 && both->children.size() == 2, "range node");
            check.expect(both->children[0]->data == 29 && both->children[1]->data == 24, "lower 29, upper 24");
            check.expect(upperOnly->data == 48, "upper part only");
            return check.ok;
        },
        true);
}

// Bounds that the old sentinels confused: an upper bound of 2^31 - 1 is a
// real bound, and a lower bound above the sum is unsatisfiable.
TEST(SortingNetworksTest, BoundsAtTheThirtyTwoBitEdge) {
    auto config = defaultConfig();
    const int64_t big = int64_t(1) << 30;
    const PBConstraint upper({{1, big}, {2, big}, {3, 1}}, PBEnc::LEQ, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(pbtest::encodesExactly(pbtest::preEncodeThen<SortingNetworks>, upper, config));

    SortingNetworks encoder(config);
    const SimplePBConstraint tooHigh(3, 1, AMK, {{1, 1}, {2, 1}, {3, 1}}, PBEnc::BOTH, 2, 5);
    EXPECT_EQ(encoder.buildConstraint(tooHigh)->data, _false_->data);
    const SimplePBConstraint edge(big * 2 + 1, big, PB, {{1, big}, {2, big}, {3, 1}}, PBEnc::LEQ,
                                  std::numeric_limits<int32_t>::max());
    EXPECT_NE(encoder.buildConstraint(edge)->data, _true_->data);
}

// Weights far beyond 32 bits are written in many small digits.
TEST(SortingNetworksTest, HugeWeightsUseManyDigits) {
    const int64_t w = int64_t(1) << 60;
    const PBConstraint c({{1, w + 3}, {2, w + 5}, {3, w / 2 + 7}, {-4, 9}}, PBEnc::BOTH, 2 * w + 8, w + 12);
    EXPECT_TRUE(pbtest::encodesExactly(pbtest::preEncodeThen<SortingNetworks>, c, defaultConfig()));
}
