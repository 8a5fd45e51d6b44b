/*
 * Tests pin down how CnfFormula stores clauses and judges assignments. Clauses go in through
 * add_clause or add_clauses and are kept as given, in order. max_var follows the largest literal
 * magnitude, and set_minimum_var can raise it but never lower it. is_feasible reads an assignment
 * as a set of true literals and returns true, false, or nullopt when the result is undecided.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvanel/korvanel.hpp"

namespace {

using namespace Korvanel;

TEST(CnfFormula, NewFormulaIsEmptyAndFeasible) {
    CnfFormula formula;
    EXPECT_EQ(formula.max_var(), 0u);
    EXPECT_EQ(formula.num_clauses(), 0);
    EXPECT_TRUE(formula.clauses().empty());
    EXPECT_EQ(formula.is_feasible({}), std::optional<bool>(true));
    EXPECT_EQ(formula.is_feasible({-3, 7}), std::optional<bool>(true));
}

TEST(CnfFormula, LargestVariableOnlyGrows) {
    CnfFormula formula;
    formula.add_clause({-5, 3});
    EXPECT_EQ(formula.max_var(), 5u);
    formula.set_minimum_var(2);
    EXPECT_EQ(formula.max_var(), 5u);
    formula.set_minimum_var(9);
    EXPECT_EQ(formula.max_var(), 9u);
    formula.add_clause({4});
    EXPECT_EQ(formula.max_var(), 9u);
    // INT64_MIN has no positive int64 counterpart; its magnitude 2^63 fits only unsigned, so
    // max_var is expected to be exactly 1 << 63.
    formula.add_clause({INT64_MIN});
    EXPECT_EQ(formula.max_var(), uint64_t{1} << 63);
}

TEST(CnfFormula, StoresClausesExactlyAsGivenInOrder) {
    CnfFormula formula;
    formula.add_clauses({{1, 1, -1, 0}, {}, {2}});
    EXPECT_EQ(formula.clauses(), (std::vector<Clause>{{1, 1, -1, 0}, {}, {2}}));
    EXPECT_EQ(formula.num_clauses(), 3);
    EXPECT_EQ(formula.max_var(), 2u);
    // The empty clause has no literal that can be true, so it fails any assignment, even though
    // {1, 2} satisfies the other two clauses.
    EXPECT_EQ(formula.is_feasible({1, 2}), std::optional<bool>(false));  // the empty clause
}

struct FeasibilityCase {
    std::string label;
    std::vector<int64_t> assignment;
    std::optional<bool> expected;
};

// Makes gtest print the case label in failure messages instead of the struct's raw bytes.
void PrintTo(const FeasibilityCase& c, std::ostream* os) { *os << c.label; }

class CnfFeasibility : public ::testing::TestWithParam<FeasibilityCase> {};

// Fixed formula (1 ∨ 2) ∧ (¬1 ∨ 3); each case below is traced against it.
TEST_P(CnfFeasibility, ReadsTheAssignmentAsASetOfTrueLiterals) {
    CnfFormula formula;
    formula.add_clause({1, 2});
    formula.add_clause({-1, 3});
    EXPECT_EQ(formula.is_feasible(GetParam().assignment), GetParam().expected);
}

// Example: {1, -3} satisfies the first clause through 1, but the second has -1 not true and 3
// false, so the result is false; {1} leaves 3 unknown, so nullopt; {1, -1} satisfies both clauses.
INSTANTIATE_TEST_SUITE_P(Assignments, CnfFeasibility,
                         ::testing::Values(FeasibilityCase{"AllSatisfied", {1, 3}, true},
                                           FeasibilityCase{"OneFalsified", {-1, -2}, false},
                                           FeasibilityCase{"OneUndecided", {1}, std::nullopt},
                                           FeasibilityCase{"FalsifiedAfterUndecided", {1, -3}, false},
                                           FeasibilityCase{"LiteralWithItsNegation", {1, -1}, true},
                                           FeasibilityCase{"Empty", {}, std::nullopt},
                                           FeasibilityCase{"ExtremeLiterals", {INT64_MIN, INT64_MAX}, std::nullopt}),
                         [](const auto& info) { return info.param.label; });

TEST(CnfFormula, ExtremeLiteralsAreHandledWithoutOverflow) {
    CnfFormula formula;
    formula.add_clause({INT64_MIN});
    EXPECT_EQ(formula.is_feasible({INT64_MIN}), std::optional<bool>(true));
    // INT64_MAX is a different variable from INT64_MIN's, so the clause stays undecided.
    EXPECT_EQ(formula.is_feasible({INT64_MAX}), std::nullopt);
}

TEST(CnfFormula, CloneIsAnIndependentCopy) {
    CnfFormula formula;
    formula.add_clause({1, -2});
    // Cloned through the base interface; the unique_ptr owns the copy.
    std::unique_ptr<ClauseContainer> copy(static_cast<ClauseContainer&>(formula).clone());
    auto* cnf_copy = dynamic_cast<CnfFormula*>(copy.get());
    ASSERT_NE(cnf_copy, nullptr);
    cnf_copy->add_clause({7});
    EXPECT_EQ(formula.clauses(), (std::vector<Clause>{{1, -2}}));
    EXPECT_EQ(formula.max_var(), 2u);
    EXPECT_EQ(cnf_copy->clauses(), (std::vector<Clause>{{1, -2}, {7}}));
    EXPECT_EQ(cnf_copy->max_var(), 7u);
}

TEST(CnfFormula, KeepsTheInterfaceDefaults) {
    CnfFormula formula;
    try {
        formula.add_lit(1);
        FAIL() << "nothing thrown";
    } catch (const UnsupportedMethodException& error) {
        EXPECT_STREQ(error.what(), "Not implemented (add_lit)");
    }
    // Neither throwing call may change the stored clauses.
    EXPECT_THROW(formula.set("x", Value()), std::invalid_argument);
    EXPECT_TRUE(formula.clauses().empty());
}

}  // namespace
