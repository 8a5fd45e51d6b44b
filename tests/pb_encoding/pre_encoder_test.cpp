// The pre-encoder: normal form, settled cases with their clauses, types,
// counters and conditionals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "pb_encoding/pre_encoder.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/pb_test_kit.hpp"

using PBEnc::PBConstraint;
using PBEnc::WeightedLit;
using Clauses = std::vector<std::vector<int>>;

namespace {

// The normalised constraint, the clauses the pre-encoder emitted itself, and its statistic
// counters.
struct Outcome {
    SimplePBConstraint result;
    Clauses clauses;
    statistic stats;
};

// Config, counters and database are made per call, so one case's clauses and counts never reach
// another.
Outcome preEncode(const PBConstraint& c) {
    auto config = std::make_shared<PBConfigClass>();
    statistic stats;
    PreEncoder pre(config, &stats);
    VectorClauseDatabase db(config);
    SimplePBConstraint result = pre.preEncodePBConstraint(c, db);
    return {result, db.getClauses(), stats};
}

// One parametrised case: name becomes the test-name suffix, type is the expected PBTYPE of the
// result, and clauses are the exact clauses in order.
struct Case {
    const char* name;
    PBConstraint constraint;
    PBTYPE type;
    Clauses clauses;
    int counter;  // the statistic counter incremented once, -1: none
};

class PreEncoderCaseTest : public testing::TestWithParam<Case> {};

// Gives each literal weight 1, keeping their order.
std::vector<WeightedLit> ones(std::initializer_list<int> lits) {
    std::vector<WeightedLit> result;
    for (int l : lits) result.emplace_back(l, 1);
    return result;
}

}  // namespace

TEST_P(PreEncoderCaseTest, SettlesOrClassifies) {
    const Case& c = GetParam();
    const Outcome out = preEncode(c.constraint);
    EXPECT_EQ(out.result.getType(), c.type);
    EXPECT_EQ(out.clauses, c.clauses);
    // All counters 5 to 9 are checked, so none may move except the expected one. In these cases
    // counter 5 goes with one settled clause, 6 with other settled results, 7 with AMO, 8 with AMK
    // and 9 with PB.
    for (int i = 5; i <= 9; ++i) EXPECT_EQ(out.stats[i], i == c.counter ? 1 : 0) << "counter " << i;
}

// JoinedTooHeavy: literal 1 appears twice with 3 + 2 = 5 > 4, forcing {-1}. NegativeWeight: -2·x1
// + x2 <= -1 becomes 2·¬x1 + x2 <= 1, so ¬x1 is too heavy and {1} follows. OppositeLiterals: 3·x1
// + 2·¬x1 is at most 3, always within 4, so nothing is emitted. The lambda names each instance
// after Case::name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreEncoderCaseTest,
    testing::Values(
        Case{"JoinedTooHeavy", PBConstraint({{1, 3}, {1, 2}}, PBEnc::LEQ, 4), DONTCARE, {{-1}}, 6},
        Case{"OppositeLiterals", PBConstraint({{1, 3}, {-1, 2}}, PBEnc::LEQ, 4), DONTCARE, {}, 6},
        Case{"NegativeWeight", PBConstraint({{1, -2}, {2, 1}}, PBEnc::LEQ, -1), DONTCARE, {{1}}, 6},
        Case{"AtLeastOne", PBConstraint(ones({1, 2, 3}), PBEnc::GEQ, 1), DONTCARE, {{3, 2, 1}}, 5},
        Case{"AtMostOne", PBConstraint(ones({1, 2, 3, 4}), PBEnc::LEQ, 1), AMO, {}, 7},
        Case{"AtMostTwo", PBConstraint(ones({1, 2, 3, 4}), PBEnc::LEQ, 2), AMK, {}, 8},
        Case{"General", PBConstraint({{1, 2}, {2, 1}, {3, 1}}, PBEnc::LEQ, 2), PB, {}, 9},
        Case{"TwoLiterals", PBConstraint(ones({1, 2}), PBEnc::LEQ, 1), DONTCARE, {{-2, -1}}, 5},
        Case{"ExactlyAll", PBConstraint(ones({1}), PBEnc::BOTH, 1, 1), DONTCARE, {{1}}, 6},
        Case{"EmptyNegativeBound", PBConstraint({}, PBEnc::LEQ, -1), DONTCARE, {{}}, 6},
        Case{"EmptyTrue", PBConstraint({}, PBEnc::LEQ, 0), DONTCARE, {}, 6},
        // Every literal is heavier than a negative bound: its unit first, then the empty clause.
        Case{"NegativeBound", PBConstraint(ones({1, 2}), PBEnc::LEQ, -1), DONTCARE, {{-2}, {-1}, {}}, 6},
        Case{"AboveTheSum", PBConstraint(ones({1, 2}), PBEnc::GEQ, 3), DONTCARE, {{2}, {1}, {}}, 6},
        Case{"ZeroBound", PBConstraint({{1, 2}, {-2, 3}}, PBEnc::LEQ, 0), DONTCARE, {{2}, {-1}}, 6},
        Case{"EmptyRange", PBConstraint(ones({1, 2, 3}), PBEnc::BOTH, 1, 2), DONTCARE, {{}}, 6},
        Case{"LowerAboveSum", PBConstraint(ones({1, 2}), PBEnc::BOTH, 5, 3), DONTCARE, {{}}, 6},
        // Ranges: upper bound at the sum (re-encoded as the lower bound), lower
        // bound 0 (only the upper bound is left), and a range of unit weights.
        Case{"RangeUpToTheSum", PBConstraint(ones({1, 2, 3}), PBEnc::BOTH, 5, 2), AMO, {}, 7},
        Case{"RangeFromZero", PBConstraint({{1, 2}, {2, 1}, {3, 1}, {4, 1}}, PBEnc::BOTH, 2, 0), PB,
             {}, 9},
        Case{"RangeFromZeroNotAll", PBConstraint(ones({1, 2, 3}), PBEnc::BOTH, 2, 0), DONTCARE,
             {{-3, -2, -1}}, 5},
        Case{"RangeOfOnes", PBConstraint(ones({1, 2, 3, 4, 5}), PBEnc::BOTH, 3, 2), AMK, {}, 8},
        Case{"AlwaysBelow", PBConstraint({{1, 2}, {2, 2}, {3, 2}}, PBEnc::LEQ, 6), DONTCARE, {}, 6}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PreEncoderTest, RewrittenRangeConstraints) {
    // 1 <= x1+x2+x3 <= 1: the clause of all literals, then an at-most-one.
    Outcome exactlyOne = preEncode(PBConstraint(ones({1, 2, 3}), PBEnc::BOTH, 1, 1));
    // 1 <= x1+x2+x3 <= 1 splits into the at-least-one clause {3, 2, 1} (counter 5) and the
    // remaining LEQ 1, an AMO (counter 7).
    EXPECT_EQ(exactlyOne.clauses, (Clauses{{3, 2, 1}}));
    EXPECT_EQ(exactlyOne.result.getType(), AMO);
    EXPECT_EQ(exactlyOne.result.getComparator(), PBEnc::LEQ);
    EXPECT_EQ(exactlyOne.result.getLeq(), 1);
    EXPECT_EQ(exactlyOne.stats[5], 1);
    EXPECT_EQ(exactlyOne.stats[7], 1);

    // 3 <= x1+..+x4 <= 3: over the negated literals 1 <= sum <= 1, which
    // again gives the clause of all its literals and an at-most-one.
    Outcome three = preEncode(PBConstraint(ones({1, 2, 3, 4}), PBEnc::BOTH, 3, 3));
    // Since ¬x1+..+¬x4 = 4 - sum, the bounds 3 and 3 become 1 and 1 over the negations.
    EXPECT_EQ(three.result.getType(), AMO);
    EXPECT_EQ(three.clauses, (Clauses{{-4, -3, -2, -1}}));
    EXPECT_EQ(three.stats[5], 1);
    EXPECT_EQ(three.stats[7], 1);
    // Every literal of the result must be a negation.
    for (const auto& wl : three.result.getWeightedLiterals()) EXPECT_LT(wl.lit, 0);

    // A range that stays a range keeps both bounds, heaviest literal first.
    Outcome range = preEncode(PBConstraint({{1, 1}, {2, 3}, {3, 2}, {4, 2}}, PBEnc::BOTH, 5, 2));
    // Weights 1, 3, 2, 2 sum to 8 with heaviest 3. The range 2 <= sum <= 5 settles no case, so
    // both bounds stay.
    EXPECT_EQ(range.result.getType(), PB);
    EXPECT_EQ(range.result.getComparator(), PBEnc::BOTH);
    EXPECT_EQ(range.result.getLeq(), 5);
    EXPECT_EQ(range.result.getGeq(), 2);
    EXPECT_EQ(range.result.getMaxSum(), 8);
    EXPECT_EQ(range.result.getMaxWeight(), 3);
    // Sorted by falling weight: literal 2 (weight 3) comes first and literal 1 (weight 1) last.
    EXPECT_EQ(range.result.getWeightedLiterals().front().lit, 2);
    EXPECT_EQ(range.result.getWeightedLiterals().back().lit, 1);

    Outcome general = preEncode(PBConstraint({{3, 1}, {1, 2}, {2, 1}}, PBEnc::LEQ, 2));
    // Literal 1 is listed second but has the heaviest weight, 2, so it comes first.
    EXPECT_EQ(general.result.getWeightedLiterals().front().lit, 1);
}

TEST(PreEncoderTest, ConditionalsCarriedAndRestored) {
    auto config = std::make_shared<PBConfigClass>();
    PreEncoder pre(config, nullptr);
    VectorClauseDatabase db(config);
    // The database's own conditional 8 is active during the call.
    db.addConditional(8);
    PBConstraint c(ones({1, 2, 3}), PBEnc::BOTH, 1, 1);
    c.addConditional(9);
    const SimplePBConstraint s = pre.preEncodePBConstraint(c, db);
    // After the call the database holds 8 again and nothing of 9.
    EXPECT_EQ(db.getConditionals(), (std::vector<int>{8}));
    // The settled clause gets ¬8 and then ¬9 appended: the database conditionals first, then the
    // constraint's.
    EXPECT_EQ(db.getClauses(), (Clauses{{3, 2, 1, -8, -9}}));
    // The constraint's conditional stays on the returned constraint.
    EXPECT_EQ(s.getConditionals(), (std::vector<int32_t>{9}));
}

// Over random constraints the emitted clauses together with the normalised
// constraint are equivalent to the original, and the normal form holds.
TEST(PreEncoderTest, NormalFormIsEquivalentToTheConstraint) {
    // Fixed seed. One PreEncoder serves all 3000 rounds, each with a fresh database.
    std::mt19937 rng(11);
    auto config = std::make_shared<PBConfigClass>();
    PreEncoder pre(config, nullptr);
    for (int round = 0; round < 3000; ++round) {
        const PBConstraint c = pbtest::randomConstraint(rng);
        VectorClauseDatabase db(config);
        const SimplePBConstraint s = pre.preEncodePBConstraint(c, db);
        // Nothing was added to the database's conditionals, and none may be left after the call.
        ASSERT_TRUE(db.getConditionals().empty());
        // The normal form is checked only for undecided results: at least one literal, an upper
        // bound of at least 1, no GEQ, each weight in 1..leq, and maxSum and maxWeight matching
        // the literals.
        if (s.getType() != DONTCARE) {
            ASSERT_GE(s.getN(), 1) << pbtest::describe(c);
            ASSERT_GE(s.getLeq(), 1) << pbtest::describe(c);
            ASSERT_NE(s.getComparator(), PBEnc::GEQ);
            int64_t sum = 0, heaviest = 0;
            for (const auto& wl : s.getWeightedLiterals()) {
                ASSERT_GE(wl.weight, 1);
                ASSERT_LE(wl.weight, s.getLeq());
                sum += wl.weight;
                heaviest = std::max(heaviest, wl.weight);
            }
            ASSERT_EQ(sum, s.getMaxSum());
            ASSERT_EQ(heaviest, s.getMaxWeight());
            if (s.getComparator() == PBEnc::BOTH) {
                ASSERT_LE(s.getGeq(), s.getLeq());
            }
        }
        const std::vector<int> inputs = pbtest::inputVariables(c);
        // All 2^n assignments of the input variables are tried.
        const uint64_t count = uint64_t(1) << inputs.size();
        // Indexed by variable number; index 0 is unused.
        std::vector<bool> value(static_cast<std::size_t>(pbtest::maxVariable(c)) + 1, false);
        for (uint64_t bits = 0; bits < count; ++bits) {
            // Bit i of bits gives inputs[i] its value.
            for (std::size_t i = 0; i < inputs.size(); ++i) value[inputs[i]] = (bits >> i) & 1u;
            bool clausesHold = true;
            for (const auto& clause : db.getClauses()) {
                bool satisfied = false;
                // A clause holds if any literal is true. The empty clause never does, so an
                // emitted {} makes every assignment fail.
                for (int lit : clause) satisfied = satisfied || (lit > 0 ? value[lit] : !value[-lit]);
                clausesHold = clausesHold && satisfied;
            }
            // A DONTCARE result adds no condition, so the clauses alone must match the original.
            const bool rest = s.getType() == DONTCARE || pbtest::holds(s, value);
            ASSERT_EQ(clausesHold && rest, pbtest::holds(c, value)) << pbtest::describe(c) << " bits " << bits;
        }
    }
}
