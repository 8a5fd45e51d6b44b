// Sorters and mergers: exact small networks, the cost-based choice, and the
// counting semantics for every direction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/sorting.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/child_process.hpp"
#include "support/pb_semantics.hpp"

namespace {

using PBEnc::Sorting;
using Clauses = std::vector<std::vector<int>>;

// Clauses in emission order and the network's output literals.
struct Built {
    Clauses clauses;
    std::vector<int> output;
};

// The database writes straight into built.clauses, and aux starts at 100, so the first output
// created is 100.
Built sortOf(int k, const std::vector<int>& input, Sorting::ImplicationDirection direction) {
    Built built;
    VectorClauseDatabase db(std::make_shared<PBConfigClass>(), &built.clauses);
    AuxVarManager aux(100);
    Sorting::sort(k, input, db, aux, built.output, direction);
    return built;
}

TEST(Sorting, TrivialSortsAddNothing) {
    // k = 0 asks for no outputs, so nothing is built.
    Built none = sortOf(0, {1, 2, 3}, Sorting::FORWARD);
    EXPECT_TRUE(none.output.empty());
    EXPECT_TRUE(none.clauses.empty());
    // A single input is passed through as the output, even negated and with k above 1, with no
    // clause.
    Built single = sortOf(5, {-7}, Sorting::BOTH_WAYS);
    EXPECT_EQ(single.output, std::vector<int>{-7});
    EXPECT_TRUE(single.clauses.empty());
}

TEST(Sorting, TwoInputComparatorClauses) {
    // Forward: 100 is implied by either input (at least one true) and 101 by both (at least two).
    Built forward = sortOf(2, {1, 2}, Sorting::FORWARD);
    EXPECT_EQ(forward.output, (std::vector<int>{100, 101}));
    EXPECT_EQ(forward.clauses, (Clauses{{-1, 100}, {-2, 100}, {-1, -2, 101}}));
    // Both ways adds the converses: 100 implies 1 ∨ 2, and 101 implies 1 and 2. A k of 3 above two
    // inputs still gives two outputs.
    Built both = sortOf(3, {1, 2}, Sorting::BOTH_WAYS);
    EXPECT_EQ(both.clauses, (Clauses{{-1, 100}, {-2, 100}, {-1, -2, 101},
                                     {-100, 1, 2}, {-101, 1}, {-101, 2}}));
    // k = 1 backward keeps only output 100 and its single clause.
    Built one = sortOf(1, {1, 2}, Sorting::BACKWARD);
    EXPECT_EQ(one.clauses, (Clauses{{-100, 1, 2}}));
}

TEST(Sorting, MergeWithAnEmptySideCopiesTheOther) {
    Clauses clauses;
    VectorClauseDatabase db(std::make_shared<PBConfigClass>(), &clauses);
    AuxVarManager aux(100);
    std::vector<int> out;
    // With one side empty the other is returned as it is, all three literals although k is 2, and
    // no clause is added.
    Sorting::merge(2, {}, {4, 5, 6}, db, aux, out, Sorting::FORWARD);
    EXPECT_EQ(out, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(clauses.empty());
}

TEST(Sorting, CostFormulas) {
    // With m the first argument and n the second, the formula checked below gives 2 + 14 - 1 = 15
    // for (1, 7), and 2 + 6 - 3 + 6 - 2 = 9 for (3, 3).
    EXPECT_EQ(Sorting::counter_sorter_value(1, 7, Sorting::FORWARD), 15);
    EXPECT_EQ(Sorting::counter_sorter_value(3, 3, Sorting::FORWARD), 9);
    EXPECT_EQ(Sorting::direct_sorter_value(3, 3, Sorting::FORWARD), 7);
    // The direct sorter cost for 31 inputs comes back as int64 max, a saturated value.
    EXPECT_EQ(Sorting::direct_sorter_value(2, 31, Sorting::FORWARD),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Sorting::direct_merger_value(3, 2, 2, Sorting::FORWARD), 3 * 4 - 3 - 1 - 1);
    // Products of sizes are 64-bit: no wrap for large networks.
    const int64_t m = 60000, n = 100000;
    // Terms like (m-1)(2n-3) reach about 1.2·10^10, past 32 bits.
    EXPECT_EQ(Sorting::counter_sorter_value(60000, 100000, Sorting::FORWARD),
              2 + 2 * n - m + (m - 1) * (2 * n - 3) - (m - 1) * (m - 2));
    // A positive cost shows the large merger cost does not wrap to a negative value.
    EXPECT_GT(Sorting::direct_merger_value(100000, 100000, 100000, Sorting::FORWARD), 0);
}

// The cost tables are process-wide, so these run in a fresh process.
TEST(SortingDeathTest, ChoiceAndMemoStartFromEmptyTables) {
    // Runs the lambda in a child process; true is its expected result.
    pbtest::expectInChild(
        [] {
            pbtest::Checks check;
            // k = 3 over 3 inputs: counter 9, direct 7, recursive 8 -> direct,
            // one clause per subset in increasing bit order.
            const Built direct = sortOf(3, {1, 2, 3}, Sorting::FORWARD);
            // Direct sorter: each nonempty subset of the inputs, in increasing bitmask order 1 to
            // 7, implies the output for its size: 100 for one, 101 for two, 102 for three.
            check.expect(direct.output == std::vector<int>{100, 101, 102}, "direct outputs");
            check.expect(direct.clauses == Clauses{{-1, 100}, {-2, 100}, {-1, -2, 101}, {-3, 100},
                                                   {-1, -3, 101}, {-2, -3, 101}, {-1, -2, -3, 102}},
                         "direct sorter");
            // k = 1: counter 7, direct 7, recursive 4 -> recursive, split after
            // the first input (the smallest split wins the tie).
            const Built recursive = sortOf(1, {1, 2, 3}, Sorting::FORWARD);
            // Inputs 2 and 3 merge into 100 (their disjunction); 1 or 100 then implies the single
            // output 101.
            check.expect(recursive.output == std::vector<int>{101}, "recursive output");
            check.expect(recursive.clauses == Clauses{{-2, 100}, {-3, 100}, {-1, 101}, {-100, 101}},
                         "recursive sorter");
            const int64_t both = Sorting::recursive_sorter_value(2, 5, Sorting::BOTH_WAYS);
            // The FORWARD query returns the value stored just before for BOTH_WAYS, which shows
            // direction is not part of the memo key.
            check.expect(Sorting::recursive_sorter_value(2, 5, Sorting::FORWARD) == both,
                         "memo ignores the direction");
            return check.ok;
        },
        true);
}

// BOTH_WAYS counts as both forward and backward.
bool forwardDir(Sorting::ImplicationDirection d) { return d != Sorting::BACKWARD; }
bool backwardDir(Sorting::ImplicationDirection d) { return d != Sorting::FORWARD; }

// With `count` inputs true: forward networks force out[i] for i < count,
// backward networks forbid out[i] for i >= count.
void expectCounts(const Clauses& clauses, const std::vector<int>& inputsTrue,
                  const std::vector<int>& inputsFalse, const std::vector<int>& out, int count,
                  Sorting::ImplicationDirection direction) {
    std::vector<int> assumptions = inputsTrue;
    for (int x : inputsFalse) assumptions.push_back(-x);
    // The fixed inputs alone must leave the network satisfiable.
    ASSERT_TRUE(pbsem::satisfiable(clauses, assumptions));
    for (size_t i = 0; i < out.size(); ++i) {
        auto with = assumptions;
        // Forward check: assuming a low output false must be contradictory.
        with.push_back(-out[i]);
        if (forwardDir(direction) && static_cast<int>(i) < count)
            ASSERT_FALSE(pbsem::satisfiable(clauses, with)) << "output " << i << " not forced";
        // The same slot is reused to assume the output true for the backward check.
        with.back() = out[i];
        if (backwardDir(direction) && static_cast<int>(i) >= count)
            ASSERT_FALSE(pbsem::satisfiable(clauses, with)) << "output " << i << " not forbidden";
    }
}

class SorterSemantics
    : public ::testing::TestWithParam<std::tuple<Sorting::ImplicationDirection, int, int>> {};

TEST_P(SorterSemantics, OutputsCountTheTrueInputs) {
    const auto [direction, n, k] = GetParam();
    std::vector<int> input;
    for (int v = 1; v <= n; ++v) input.push_back(v);
    Built built = sortOf(k, input, direction);
    // The output length is min(k, n), since k may exceed n.
    ASSERT_EQ(built.output.size(), static_cast<size_t>(std::min(k, n)));
    // Bit v-1 of a sets variable v, covering all 2^n inputs.
    for (uint32_t a = 0; a < (1u << n); ++a) {
        std::vector<int> t, f;
        for (int v = 1; v <= n; ++v) ((a >> (v - 1)) & 1 ? t : f).push_back(v);
        expectCounts(built.clauses, t, f, built.output, static_cast<int>(t.size()), direction);
    }
}

// Three directions, n in {3, 5, 7} and k in {1, 2, 4, 8}, so some k exceed n.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SorterSemantics,
    ::testing::Combine(::testing::Values(Sorting::FORWARD, Sorting::BACKWARD, Sorting::BOTH_WAYS),
                       ::testing::Values(3, 5, 7), ::testing::Values(1, 2, 4, 8)));

class MergerSemantics
    : public ::testing::TestWithParam<std::tuple<Sorting::ImplicationDirection, int, int, int>> {};

TEST_P(MergerSemantics, OutputsCountBothSequences) {
    // Merge inputs are sorted sequences, so only prefixes are true: p of first and q of second,
    // giving a count of p + q.
    const auto [direction, a, b, k] = GetParam();
    std::vector<int> first, second;
    for (int v = 1; v <= a; ++v) first.push_back(v);
    for (int v = a + 1; v <= a + b; ++v) second.push_back(v);
    Clauses clauses;
    VectorClauseDatabase db(std::make_shared<PBConfigClass>(), &clauses);
    AuxVarManager aux(100);
    std::vector<int> out;
    Sorting::merge(k, first, second, db, aux, out, direction);
    ASSERT_EQ(out.size(), static_cast<size_t>(std::min(k, a + b)));
    for (int p = 0; p <= a; ++p)
        for (int q = 0; q <= b; ++q) {
            std::vector<int> t, f;
            // The first p of each side are true and the rest false.
            for (int i = 0; i < a; ++i) (i < p ? t : f).push_back(first[i]);
            for (int i = 0; i < b; ++i) (i < q ? t : f).push_back(second[i]);
            expectCounts(clauses, t, f, out, p + q, direction);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MergerSemantics,
    ::testing::Combine(::testing::Values(Sorting::FORWARD, Sorting::BACKWARD, Sorting::BOTH_WAYS),
                       ::testing::Values(1, 3, 4), ::testing::Values(1, 2, 5),
                       ::testing::Values(1, 3, 9)));

// sortSize and mergeSize count what sort and merge build, whatever the cost
// tables hold (they fill as the cases run, across directions).
TEST(Sorting, SizesCountedWithoutBuildingMatchTheNetworks) {
    // Builds into a counting database and returns the clause count with the output count.
    auto built = [](auto build) {
        CountingClauseDatabase db(std::make_shared<PBConfigClass>());
        // Auxiliaries start at 100000, above every input variable used here.
        AuxVarManager aux(100000);
        std::vector<int> out;
        build(db, aux, out);
        return std::make_pair(static_cast<int64_t>(db.getNumberOfClauses()), static_cast<int>(out.size()));
    };
    // count consecutive variables from first. The merge sides use 1..a and a+1..a+b, so they never
    // overlap.
    auto inputs = [](int count, int first) {
        std::vector<int> lits;
        for (int v = first; v < first + count; ++v) lits.push_back(v);
        return lits;
    };
    for (auto d : {Sorting::BACKWARD, Sorting::FORWARD, Sorting::BOTH_WAYS}) {
        for (int n : {0, 1, 2, 3, 4, 7, 12, 31, 40, 64, 101, 150}) {
            for (int k : {0, 1, 2, 3, 5, 8, 17, 40, 75, 200}) {
                const auto size = Sorting::sortSize(k, n, d);
                const auto real = built([&](ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out) {
                    Sorting::sort(k, inputs(n, 1), db, aux, out, d);
                });
                // Predicted and real (clauses, outputs) pairs must match for every direction, n
                // and k, including k = 0, n = 0 and k above n.
                ASSERT_EQ(std::make_pair(size.clauses, size.outputs), real) << d << " sort " << k << " of " << n;
            }
        }
        for (int a : {0, 1, 2, 5, 9, 30}) {
            for (int b : {0, 1, 3, 8, 30}) {
                for (int k : {0, 1, 2, 4, 7, 13, 40}) {
                    const auto size = Sorting::mergeSize(k, a, b, d);
                    const auto real = built([&](ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out) {
                        Sorting::merge(k, inputs(a, 1), inputs(b, a + 1), db, aux, out, d);
                    });
                    ASSERT_EQ(std::make_pair(size.clauses, size.outputs), real)
                        << d << " merge " << k << " of " << a << " and " << b;
                }
            }
        }
    }
}

TEST(Sorting, LargeSorterStaysShallowAndCounted) {
    std::vector<int> input;
    for (int v = 1; v <= 3000; ++v) input.push_back(v);
    CountingClauseDatabase db(std::make_shared<PBConfigClass>());
    // Auxiliaries start at 5000, above the inputs 1 to 3000.
    AuxVarManager aux(5000);
    std::vector<int> out;
    Sorting::sort(1500, input, db, aux, out, Sorting::FORWARD);
    EXPECT_EQ(out.size(), 1500u);
    // Only the output count and a nonzero clause count are checked.
    EXPECT_GT(db.getNumberOfClauses(), 0u);
}

}  // namespace
