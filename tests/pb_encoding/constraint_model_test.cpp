// Configuration defaults, counters and the constraint value types.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pb_encoding/pb_config_class.hpp"
#include "pb_encoding/pb_constraint.hpp"
#include "pb_encoding/simple_pb_constraint.hpp"
#include "pb_encoding/statistic.hpp"
#include "support/pb_test_kit.hpp"

using PBEnc::PBConstraint;
using PBEnc::WeightedLit;
using pbtest::stderrOf;
using pbtest::stdoutOf;

TEST(PBConfigClassTest, DefaultsAndZeroedCounters) {
    const PBConfigClass c;
    EXPECT_EQ(c.pb_encoder, 0);
    EXPECT_EQ(c.amk_encoder, 0);
    EXPECT_EQ(c.amo_encoder, 0);
    EXPECT_EQ(c.bimander_group_mode, 0);
    EXPECT_EQ(c.bimander_group_size, 3);
    EXPECT_EQ(c.k_product_min_split_size, 10);
    EXPECT_EQ(c.k_product_k, 2);
    EXPECT_EQ(c.commander_group_size, 3);
    EXPECT_EQ(c.max_clauses_per_constraint, 1000000);
    EXPECT_EQ(c.approximation_max_weight, 1000);
    const std::vector<bool> flags{c.use_formula_cache,          c.print_used_encodings,       c.dedup_clause_literals,
                                  c.binary_merge_split_literal, c.use_recursive_bdd,          c.binary_merge_use_totalizer,
                                  c.approximate_weights};
    for (bool flag : flags) EXPECT_FALSE(flag);
    EXPECT_TRUE(c.binary_merge_prefer_non_power_of_two);
    EXPECT_TRUE(c.bdd_reuse_nodes);

    const statistic s;
    // Ten counters, indexes 0 to 9, all zero; index 10 is checked and throws.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s[static_cast<std::size_t>(i)], 0);
    EXPECT_THROW(s[10], std::out_of_range);
}

TEST(PBConstraintTest, BoundsSumsAndDerivedConstraints) {
    const std::vector<WeightedLit> lits{{1, 4}, {2, -3}, {3, 0}, {-4, 2}};
    const PBConstraint both(lits, PBEnc::BOTH, 5);
    EXPECT_EQ(both.getLeq(), 5);
    EXPECT_EQ(both.getGeq(), 5);
    const PBConstraint geq(lits, PBEnc::GEQ, 5);
    EXPECT_EQ(geq.getGeq(), 5);
    // The bound a comparator lacks reads as 0: getLeq of a GEQ constraint, and getGeq of a LEQ
    // one.
    EXPECT_EQ(geq.getLeq(), 0);
    const PBConstraint leq(lits, PBEnc::LEQ, 5);
    EXPECT_EQ(leq.getLeq(), 5);
    EXPECT_EQ(leq.getGeq(), 0);
    // Sums run over weights, not literals: the maximum is 4 + 2 = 6 and the minimum −3. The
    // weight-0 term adds nothing but still counts in getN.
    EXPECT_EQ(both.getMaxSum(), 6);
    EXPECT_EQ(both.getMinSum(), -3);
    // Sums beyond 64 bits are held at the limits, not wrapped.
    const int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    const PBConstraint wide({{1, max}, {2, max}, {3, min}, {4, min}, {5, 1}}, PBEnc::LEQ, 0);
    // The two largest weights and the +1 stay at the maximum, and the two smallest at the minimum.
    EXPECT_EQ(wide.getMaxSum(), max);
    EXPECT_EQ(wide.getMinSum(), min);
    EXPECT_EQ(both.getN(), 4);

    // The arguments are the upper bound 7, then the lower bound 2. Splitting copies both
    // conditionals into each half and leaves range a BOTH constraint.
    PBConstraint range(lits, PBEnc::BOTH, 7, 2);
    range.addConditionals({9, -10});
    const PBConstraint lower = range.getGeqConstraint();
    const PBConstraint upper = range.getLeqConstraint();
    EXPECT_EQ(lower.getComparator(), PBEnc::GEQ);
    EXPECT_EQ(lower.getGeq(), 2);
    EXPECT_EQ(upper.getComparator(), PBEnc::LEQ);
    EXPECT_EQ(upper.getLeq(), 7);
    EXPECT_EQ(lower.getConditionals(), (std::vector<int32_t>{9, -10}));
    EXPECT_EQ(upper.getConditionals(), (std::vector<int32_t>{9, -10}));
    EXPECT_EQ(range.getComparator(), PBEnc::BOTH);
    EXPECT_EQ(range.getLeq(), 7);
    EXPECT_EQ(range.getGeq(), 2);

    // The first comparator orders by variable, larger first, ignoring sign: −5 comes before 4, and
    // −4 is not before 4.
    EXPECT_TRUE(WeightedLit::compVariable_des_var(WeightedLit(-5, 1), WeightedLit(4, 9)));
    EXPECT_FALSE(WeightedLit::compVariable_des_var(WeightedLit(-4, 1), WeightedLit(4, 9)));
    EXPECT_TRUE(WeightedLit::compVariable_des(WeightedLit(1, 3), WeightedLit(2, 2)));
}

TEST(PBConstraintTest, TextForms) {
    PBConstraint both({{4, 1}, {-5, 1}}, PBEnc::BOTH, 2, 1);
    both.addConditionals({7, -8});
    // print(false) writes to stdout, prefixing conditionals as [7,-8,] =>, with each negated
    // literal as -x and both bounds as >= 1 =< 2. printNoNL drops the prefix and ends in a space.
    EXPECT_EQ(stdoutOf([&] { both.print(false); }), "[7,-8,] => 1 x4 +1 -x5 >= 1 =< 2\n");
    EXPECT_EQ(stdoutOf([&] { both.printNoNL(false); }), "1 x4 +1 -x5 >= 1 =< 2 ");
    EXPECT_EQ(stdoutOf([&] { both.printGeq(true); }), "[7,-8,] => 1 x4 +1 -x5 >= 1 =< 2\n");

    const PBConstraint leq({{1, 3}, {-2, 2}}, PBEnc::LEQ, 4);
    // With true the text goes to stderr. printGeq turns a LEQ into its negated >= form, so 3 x1 +
    // 2 ¬x2 ≤ 4 becomes −3 x1 −2 ~x2 ≥ −4.
    EXPECT_EQ(stderrOf([&] { leq.printGeq(true); }), "-3 x1 -2 ~x2 >= -4 ;\n");
    EXPECT_EQ(stdoutOf([&] { leq.printNoNL(false); }), "3 x1 +2 -x2 =< 4 ");
    EXPECT_EQ(stderrOf([&] { leq.print(true); }), "3 x1 +2 -x2 =< 4\n");

    const PBConstraint empty;
    // A default constraint prints TRUE from each printer.
    EXPECT_EQ(stdoutOf([&] { empty.printNoNL(false); }), "TRUE ");
    EXPECT_EQ(stdoutOf([&] { empty.print(false); }), "TRUE\n");
    EXPECT_EQ(stdoutOf([&] { empty.printGeq(false); }), "TRUE\n");

    const SimplePBConstraint settled(0, 0, DONTCARE, {{1, 1}}, PBEnc::LEQ, 3);
    // A DONTCARE constraint prints only its type, not its terms.
    EXPECT_EQ(stdoutOf([&] { settled.printNoNL(false); }), "DONTCARE ");
    EXPECT_EQ(stdoutOf([&] { settled.print(false); }), "DONTCARE\n");
    const SimplePBConstraint general(5, 3, PB, {{1, 3}, {2, 2}}, PBEnc::LEQ, 4);
    EXPECT_EQ(stdoutOf([&] { general.printNoNL(false); }), "3 x1 +2 x2 =< 4 ");
    // getMaxSum and getMaxWeight return the constructor's first two arguments, 5 and 3, here equal
    // to the terms' sum and largest weight.
    EXPECT_EQ(general.getMaxSum(), 5);
    EXPECT_EQ(general.getMaxWeight(), 3);
    EXPECT_EQ(general.getGeq(), 0);
}
