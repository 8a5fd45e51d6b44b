// Expressions as deep as the system's own results (left-nested chains of
// 10^6 clauses) are evaluated, printed, converted and dropped without
// deepening the call stack.
#include <gtest/gtest.h>

#include <korvanel/cnf_formula.hpp>

#include "expressions/clause_extraction.hpp"
#include "expressions/cnf_conversion.hpp"
#include "expressions/cnf_plus.hpp"
#include "expressions/cnf_plus_shape.hpp"
#include "expressions/constant_folding.hpp"
#include "expressions/evaluation.hpp"
#include "expressions/full_cnf.hpp"
#include "expressions/implication_removal.hpp"
#include "expressions/nnf_plus.hpp"
#include "test_support.hpp"

namespace {

// One million clauses. Each And adds one level on the left, so the tree is about this deep.
constexpr int kClauses = 1000000;

// (x0 | ~x1) & (x1 | ~x2) & ... nested to the left, over `variables` names.
BooleanExpression clauseChain(int clauses, int variables) {
    std::vector<BooleanExpression> names;
    for (int i = 0; i < variables; ++i) names.push_back(var("x" + std::to_string(i)));
    BooleanExpression chain = Or(names[0], Not(names[1 % variables]));
    for (int i = 1; i < clauses; ++i) {
        // Clause i pairs x(i mod n) with ~x((i+1) mod n). With 100 names the last clause, i =
        // 999999, is x99 | ~x0. Because names are first met in order x0 to x99, that clause
        // becomes {100, -1}.
        chain = And(chain, Or(names[i % variables], Not(names[(i + 1) % variables])));
    }
    return chain;
}

}  // namespace

TEST(ExprDeepChains, MillionClauseConjunction) {
    BooleanExpression chain = clauseChain(kClauses, 100);
    std::map<std::string, bool> allTrue;
    for (int i = 0; i < 100; ++i) allTrue["x" + std::to_string(i)] = true;
    // Every variable true satisfies each clause, since each clause has a positive literal.
    EXPECT_TRUE(evaluate(chain, allTrue));
    EXPECT_GT(toString(chain).size(), size_t{kClauses} * 10);
    EXPECT_TRUE(is_cnf_plus(chain));

    // The chain is already a conjunction of clauses, and all million of them must survive modref.
    const BooleanExpression cnf = modref(chain, NamedAuxiliaries().fn());
    EXPECT_TRUE(evaluate(cnf, allTrue));
    EXPECT_GT(toString(cnf).size(), size_t{kClauses} * 10);
    auto pool = std::make_shared<DimacsVariablePool>();
    Korvanel::CnfFormula formula;
    add_to_container(cnf, [](const BooleanExpression& e) { return e; }, formula, pool);
    EXPECT_EQ(formula.num_clauses(), kClauses);
    EXPECT_EQ(formula.clauses().back(), (Korvanel::Clause{100, -1}));
    chain = false;  // dropped here, node by node
}

TEST(ExprDeepChains, DeepNestingOfEveryKind) {
    const BooleanExpression x = var("x");
    BooleanExpression negations = x;
    IntegerExpression minuses = 1;
    IntegerExpression sum = num(x);
    BooleanExpression disjunction = x;
    for (int i = 0; i < kClauses; ++i) {
        // One million nested Nots and Minuses. The count is even, so both reduce to their
        // innermost value.
        negations = Not(negations);
        minuses = Minus(minuses);
    }
    for (int i = 0; i < 100000; ++i) {
        sum = Add(sum, num(var("y" + std::to_string(i))));
        disjunction = Or(disjunction, var("y" + std::to_string(i)));
    }
    EXPECT_TRUE(evaluate(negations, {{"x", true}}));
    // Each Not adds three characters, a tilde and two parentheses, around the one-character x.
    EXPECT_EQ(toString(negations).size(), size_t{kClauses} * 3 + 1);
    // Pushing an even number of negations inward leaves the bare variable.
    EXPECT_EQ(toNnfPlus(removeImplications(negations), true), x);
    EXPECT_EQ(constantIntegerValue(minuses), 1);
    EXPECT_EQ(evaluateInteger(minuses, {}), 1);

    // A long clause and a long sum through every conversion.
    const BooleanExpression cnf = nnfPlusToCnfPlusTseitin(disjunction, NewAuxFn{});
    // A single Or of 100001 literals stays one clause through both conversions.
    EXPECT_TRUE(is_clause_for_cnf_plus(cnf));
    EXPECT_TRUE(is_clause_for_cnf_plus(cnfPlusToCnfTseitin(cnf, NewAuxFn{})));
    Korvanel::CnfFormula formula;
    add_to_container(disjunction, [](const BooleanExpression& e) { return e; }, formula,
                     std::make_shared<DimacsVariablePool>());
    EXPECT_EQ(formula.clauses().front().size(), 100001u);
    // At least one of 100001 literals: always true after folding the bound.
    EXPECT_EQ(cnfPlusToCnfTseitin(GreaterOrEqual(sum, 0), NewAuxFn{}), BooleanExpression{true});
    // Copying the deep sum must print the same text as the original.
    EXPECT_EQ(toString(sum).size(), toString(IntegerExpression{sum}).size());
}
