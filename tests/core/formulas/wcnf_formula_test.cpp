/*
 * Checks how WcnfFormula files clauses by weight: special weights make hard clauses, and numeric
 * weights make soft ones with per-weight counts, maxima and a wrapping sum. Tests then probe
 * partial assignments. is_feasible judges only the hard clauses, as true, false or undecided. cost
 * adds the weights of soft clauses whose every literal is false.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;

const Weight TOP = SPECIAL_WEIGHTS::TOP_WEIGHT;
// Alternative 0 of the Weight variant holds a plain numeric soft weight.
Weight soft(uint64_t w) { return Weight(std::in_place_index<0>, w); }

// [1, 2] hard; [-1] 3; [-2] 3; [5] 0.
class SmallWcnf : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test; the zero-weight clause [5] still raises max_var to 5 and gets its
        // own count entry.
        formula.add_clause({1, 2}, TOP);
        formula.add_clause({-1}, soft(3));
        formula.add_clause({-2}, soft(3));
        formula.add_clause({5}, soft(0));
    }
    WcnfFormula formula;
};

TEST_F(SmallWcnf, KeepsHardAndSoftClausesApart) {
    EXPECT_EQ(formula.max_var(), 5u);
    // total_weight sums soft weights only, 3 + 3 + 0 = 6; the hard clause adds nothing.
    EXPECT_EQ(formula.total_weight(), 6u);
    EXPECT_EQ(formula.max_weight(), 3u);
    EXPECT_EQ(formula.num_clauses(), (std::unordered_map<Weight, int32_t>{{soft(3), 2}, {soft(0), 1}, {TOP, 1}}));
    EXPECT_EQ(formula.hard_clauses(), (std::vector<Clause>{{1, 2}}));
    EXPECT_EQ(formula.soft_clauses(),
              (std::vector<WcnfFormula::SoftClause>{{3, {-1}}, {3, {-2}}, {0, {5}}}));
}

TEST_F(SmallWcnf, FeasibilityLooksAtHardClausesOnly) {
    // {1} satisfies [1, 2]; {-1} leaves 2 unassigned, so undecided; {-1, -2} falsifies every
    // literal, so false.
    EXPECT_EQ(formula.is_feasible({1}), std::optional<bool>(true));
    EXPECT_EQ(formula.is_feasible({-1}), std::nullopt);
    EXPECT_EQ(formula.is_feasible({-1, -2}), std::optional<bool>(false));
}

TEST_F(SmallWcnf, CostCountsFalsifiedSoftClauses) {
    // Unassigned literals never falsify: {1, 2} falsifies [-1] and [-2] for 3 + 3, and {-1, -2,
    // -5} falsifies only [5], whose weight is 0.
    EXPECT_EQ(formula.cost({1, 2}), 6u);
    EXPECT_EQ(formula.cost({1}), 3u);  // [-2] is undecided
    EXPECT_EQ(formula.cost({-1, -2, -5}), 0u);
    EXPECT_EQ(formula.cost({}), 0u);
}

TEST(WcnfFormula, NewFormulaIsEmpty) {
    WcnfFormula formula;
    EXPECT_EQ(formula.max_var(), 0u);
    EXPECT_EQ(formula.total_weight(), 0u);
    EXPECT_EQ(formula.max_weight(), 0u);
    EXPECT_TRUE(formula.num_clauses().empty());
    EXPECT_EQ(formula.is_feasible({}), std::optional<bool>(true));
    EXPECT_EQ(formula.cost({}), 0u);
}

// max_var keeps the largest magnitude seen, raised but never lowered by set_minimum_var; INT64_MIN
// has magnitude 2^63, which only the unsigned result can hold.
TEST(WcnfFormula, LargestVariableOnlyGrows) {
    WcnfFormula formula;
    formula.add_clause({-5, 3}, TOP);
    EXPECT_EQ(formula.max_var(), 5u);
    formula.set_minimum_var(2);
    EXPECT_EQ(formula.max_var(), 5u);
    formula.set_minimum_var(9);
    EXPECT_EQ(formula.max_var(), 9u);
    formula.add_clause({4}, soft(1));
    EXPECT_EQ(formula.max_var(), 9u);
    formula.add_clause({INT64_MIN}, soft(1));
    EXPECT_EQ(formula.max_var(), uint64_t{1} << 63);
}

// A special weight, here the enum cast from 7, is filed as hard and counted under the TOP key, not
// under its own value.
TEST(WcnfFormula, EverySpecialWeightMakesAHardClause) {
    WcnfFormula formula;
    formula.add_clause({1}, Weight(static_cast<SPECIAL_WEIGHTS>(7)));
    EXPECT_EQ(formula.hard_clauses(), (std::vector<Clause>{{1}}));
    EXPECT_TRUE(formula.soft_clauses().empty());
    EXPECT_EQ(formula.total_weight(), 0u);
    EXPECT_EQ(formula.num_clauses(), (std::unordered_map<Weight, int32_t>{{TOP, 1}}));
}

TEST(WcnfFormula, FullWidthWeightsAreKeptAndTheSumWraps) {
    WcnfFormula formula;
    const uint64_t big = uint64_t{1} << 40;
    formula.add_clause({1}, soft(big));
    EXPECT_EQ(formula.max_weight(), big);
    EXPECT_EQ(formula.total_weight(), big);
    EXPECT_EQ(formula.num_clauses(), (std::unordered_map<Weight, int32_t>{{soft(big), 1}}));

    formula.add_clause({-1}, soft(UINT64_MAX));
    EXPECT_EQ(formula.max_weight(), UINT64_MAX);
    // 2^40 + (2^64 - 1) wraps to 2^40 - 1.
    EXPECT_EQ(formula.total_weight(), big - 1);  // modulo 2^64
    EXPECT_EQ(formula.soft_clauses().back().first, UINT64_MAX);
    EXPECT_EQ(formula.cost({1}), UINT64_MAX);
    // The contradictory assignment {1, -1} is not rejected: 1 satisfies [1] and -1 satisfies [-1],
    // so nothing is falsified.
    EXPECT_EQ(formula.cost({1, -1}), 0u);
}

TEST(WcnfFormula, OnlySoftClausesMeansNoTopEntryAndAlwaysFeasible) {
    WcnfFormula formula;
    formula.add_clause({}, soft(4));
    formula.add_clause({2}, soft(1));
    // With no hard clause, num_clauses has no TOP entry rather than a zero count.
    EXPECT_EQ(formula.num_clauses().count(TOP), 0u);
    EXPECT_EQ(formula.is_feasible({-2}), std::optional<bool>(true));
    EXPECT_EQ(formula.cost({}), 4u);  // the empty soft clause always counts
    // The empty clause counts 4, and {-2} falsifies [2] for 1 more.
    EXPECT_EQ(formula.cost({-2}), 5u);
}

TEST(WcnfFormula, LiteralsAreComparedByTheirLow32Bits) {
    WcnfFormula formula;
    const int64_t wide = (int64_t{1} << 32) + 3;  // low 32 bits: 3
    formula.add_clause({wide}, TOP);
    formula.add_clause({-wide}, soft(2));
    // max_var keeps all 64 bits of 2^32 + 3, while is_feasible and cost match by the low 32 bits,
    // so 3 satisfies the literal and -3 falsifies it.
    EXPECT_EQ(formula.max_var(), static_cast<uint64_t>(wide));
    EXPECT_EQ(formula.is_feasible({3}), std::optional<bool>(true));
    EXPECT_EQ(formula.is_feasible({-3}), std::optional<bool>(false));
    // -wide has low 32 bits equal to -3 as well.
    EXPECT_EQ(formula.cost({3}), 2u);

    WcnfFormula extreme;
    extreme.add_clause({INT32_MIN}, TOP);
    EXPECT_EQ(extreme.is_feasible({INT32_MIN}), std::optional<bool>(true));
    // INT32_MAX neither satisfies nor falsifies the INT32_MIN literal, so the hard clause stays
    // undecided.
    EXPECT_EQ(extreme.is_feasible({INT32_MAX}), std::nullopt);
}

TEST(WcnfFormula, KeepsTheInterfaceDefaults) {
    WcnfFormula formula;
    // Returns the message of an UnsupportedMethodException; any other exception escapes and fails
    // the test.
    const auto message = [&](auto call) -> std::string {
        try {
            call();
        } catch (const UnsupportedMethodException& error) {
            return error.what();
        }
        return "<nothing thrown>";
    };
    EXPECT_EQ(message([&] { formula.clone(); }), "Not implemented (clone)");
    EXPECT_EQ(message([&] { formula.add_weight(soft(1)); }), "Not implemented (add_weight)");
    EXPECT_EQ(message([&] { formula.add_lit(1); }), "Not implemented (add_lit)");
    EXPECT_EQ(message([&] { formula.add_soft_lit(1, 2); }), "Not implemented (add_soft_lit)");
    // add_clauses works through add_clause, giving each clause the same weight: 7 + 7 = 14 in
    // total_weight, and only {3} is hard.
    formula.add_clauses({{1}, {2}}, soft(7));
    formula.add_clauses({{3}}, TOP);
    EXPECT_EQ(formula.total_weight(), 14u);
    EXPECT_EQ(formula.hard_clauses(), (std::vector<Clause>{{3}}));
}

}  // namespace
