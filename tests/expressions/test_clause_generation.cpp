/*
 * Tests the path from a CNF-shaped expression to numbered DIMACS clauses. DimacsVariablePool gives
 * each name a positive id in order of first use and decodes signed literals back to variables or
 * their negations. add_to_container runs a transformer on the expression and appends the resulting
 * clauses to a Korvanel formula, numbering names through a shared pool. ClausesIterator walks the
 * same clauses one at a time, so a variable gets an id only when its clause is reached. The cases
 * fix the clause order, which constants are folded away, the error texts for shapes that are not
 * CNF, and that clauses added before an error stay in the formula.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <korvanel/cnf_formula.hpp>

#include "expressions/clause_extraction.hpp"
#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/full_cnf.hpp"
#include "test_support.hpp"

namespace {

// Shared leaves. Each case below makes its own pool, so ids follow the order in which these names
// are first met in that case.
const BooleanExpression a = var("a"), b = var("b"), c = var("c"), d = var("d"), x = var("x");

// Passes the expression through unchanged, so add_to_container sees each test's CNF exactly as
// written.
CnfTransformer identity() {
    return [](const BooleanExpression& e) { return e; };
}

using Clauses = std::vector<Korvanel::Clause>;

}  // namespace

TEST(ExprVariablePool, NumbersNamesInOrderOfFirstUse) {
    DimacsVariablePool pool;
    EXPECT_EQ(pool.get_variable("x"), 1);
    EXPECT_EQ(pool.get_variable("y"), 2);
    EXPECT_EQ(pool.get_variable("x"), 1);
    // A negative literal decodes to the negation of the variable with that id: -2 is the negation
    // of y, the second name used.
    EXPECT_EQ(text(*pool.decode_literal(-2)), "~(y)");
    EXPECT_EQ(text(*pool.decode_literal(2)), "y");
    EXPECT_FALSE(pool.decode_literal(3).has_value());
    // Zero, any id past the last one handed out, and the lowest 32-bit int all decode to no
    // variable.
    EXPECT_FALSE(pool.decode_literal(0).has_value());
    EXPECT_FALSE(pool.decode_literal(-2147483647 - 1).has_value());
    // next_id is the id the next new name will get: two names are in use, so it is 3.
    EXPECT_EQ(pool.next_id, 3);

    // An auxiliary gets its id only when used.
    const auto aux = pool.new_aux();
    EXPECT_EQ(pool.next_id, 3);
    EXPECT_EQ(pool.get_variable(aux->name), 3);

    // A copy numbers new names on its own. Both pools give id 4 to different names, and each
    // decodes 4 to its own name.
    DimacsVariablePool copy = pool;
    EXPECT_EQ(copy.get_variable("z"), 4);
    EXPECT_EQ(pool.get_variable("w"), 4);
    EXPECT_EQ(text(*copy.decode_literal(4)), "z");
    EXPECT_EQ(text(*pool.decode_literal(4)), "w");
}

TEST(ExprVariablePool, SeededIdsAndExhaustion) {
    DimacsVariablePool pool;
    // Seeding two names with one id is accepted. a still resolves to 5, while decoding 5 gives b,
    // the name assigned last. next_id is set by hand to the first id past the seeds.
    pool.assign("a", 5);
    pool.assign("b", 5);
    pool.next_id = 6;
    EXPECT_EQ(pool.get_variable("a"), 5);
    EXPECT_EQ(text(*pool.decode_literal(5)), "b");
    EXPECT_EQ(pool.get_variable("c"), 6);

    // With next_id at INT_MAX, that last id can still be handed out. A further new name throws,
    // but a name that already has an id still resolves.
    pool.next_id = 2147483647;
    EXPECT_EQ(pool.get_variable("last"), 2147483647);
    EXPECT_THROW(pool.get_variable("one more"), std::runtime_error);
    EXPECT_EQ(pool.get_variable("last"), 2147483647);

    // A seeded id without a 32-bit negation is refused, not wrapped.
    pool.assign("low", -2147483647 - 1);
    // The positive literal keeps the seeded id unchanged. Only its negation needs a value outside
    // 32 bits, so only that throws.
    EXPECT_EQ(literalToDimacs(var("low"), pool), -2147483647 - 1);
    EXPECT_THROW(literalToDimacs(Not(var("low")), pool), std::runtime_error);
}

TEST(ExprClauseExtraction, ClausesInLeafOrder) {
    struct Case {
        BooleanExpression cnf;
        Clauses expected;
    };
    // Clauses come out in leaf order, left to right. A clause holding true is dropped whole, so an
    // Xor inside it is never checked. false literals vanish from a clause. true alone yields no
    // clauses, false alone yields one empty clause, and duplicate literals are kept.
    const std::vector<Case> cases{
        {And(And(a, b), Or(Not(c), d)), {{1}, {2}, {-3, 4}}},
        {Or(a, Or(false, Not(a))), {{1, -1}}},
        {Or(a, a), {{1, 1}}},
        {And(Or(true, Xor(a, b)), c), {{1}}},
        {And(a, And(Or(false, false), Or(Or(b, true), Xor(a, b)))), {{1}, {}}},
        {And(true, And(a, true)), {{1}}},
        {BooleanExpression{true}, {}},
        {BooleanExpression{false}, {{}}},
        {Not(a), {{-1}}},
        {And(Or(a, b), And(Or(Or(c, Not(a)), d), b)), {{1, 2}, {3, -1, 4}, {2}}},
    };
    for (const Case& test : cases) {
        Korvanel::CnfFormula formula;
        // A fresh pool for each case, so a is always 1.
        add_to_container(test.cnf, identity(), formula, std::make_shared<DimacsVariablePool>());
        EXPECT_EQ(formula.clauses(), test.expected) << text(test.cnf);
    }
}

TEST(ExprClauseExtraction, ShapeErrorsKeepWhatWasAdded) {
    // A unary node whose operator value is not one of the known types.
    const BooleanExpression badNot = UnaryOperation::create(static_cast<UnaryOperation::Type>(7), a);
    struct Case {
        BooleanExpression cnf;
        Clauses addedBefore;
        std::string message;
    };
    // addedBefore holds the clauses already in the formula when the error is raised. Clauses
    // before the bad one stay, and a clause that fails part way, such as Or(a, badNot), adds none
    // of its literals.
    const std::vector<Case> cases{
        {And(Or(Xor(a, b), true), c), {}, "Invalid CNF (expected OR)"},
        {And(a, LessThan(num(x), 1)), {{1}}, "Invalid CNF"},
        {And(a, Not(Not(b))), {{1}}, "Invalid CNF (expected Not(Bool)"},
        {Xor(a, b), {}, "Invalid CNF (expected OR)"},
        {And(a, Or(b, And(c, d))), {{1}}, "Invalid CNF (expected OR)"},
        {And(a, badNot), {{1}}, "Unknown unary operation"},
        {Or(a, badNot), {}, "Invalid CNF (expected Not)"},
        {Or(a, LessThan(num(x), 1)), {}, "Invalid CNF (expected Bool)"},
    };
    for (const Case& test : cases) {
        Korvanel::CnfFormula formula;
        try {
            add_to_container(test.cnf, identity(), formula, std::make_shared<DimacsVariablePool>());
            ADD_FAILURE() << test.message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), test.message);
        }
        EXPECT_EQ(formula.clauses(), test.addedBefore) << test.message;
    }
}

TEST(ExprClauseExtraction, TransformerAndPool) {
    auto pool = std::make_shared<DimacsVariablePool>();
    Korvanel::CnfFormula formula;
    // An empty transformer throws std::bad_function_call when called, and the pool stays empty, so
    // nothing was numbered before the call.
    EXPECT_THROW(add_to_container(a, CnfTransformer{}, formula, pool), std::bad_function_call);
    EXPECT_TRUE(pool->empty());
    // A null pool is refused before the transformer runs.
    int calls = 0;
    CnfTransformer counting = [&calls](const BooleanExpression& e) {
        ++calls;
        // Each call rewrites the expression with modref, using a fresh set of named auxiliaries.
        return modref(e, NamedAuxiliaries().fn());
    };
    EXPECT_THROW(add_to_container(a, counting, formula, nullptr), std::invalid_argument);
    EXPECT_THROW(ClausesIterator(a, nullptr), std::invalid_argument);
    EXPECT_EQ(calls, 0);

    // If(a, b) becomes the clause ~a | b, giving {-1, 2}. The second call reuses the pool, so b
    // keeps id 2 and c gets id 3.
    add_to_container(If(a, b), counting, formula, pool);
    add_to_container(And(b, c), counting, formula, pool);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(formula.clauses(), (Clauses{{-1, 2}, {2}, {3}}));
}

TEST(ExprClauseExtraction, IteratorOverSharedPool) {
    auto pool = std::make_shared<DimacsVariablePool>();
    // Or(true, c) is satisfied and dropped, so the iterator yields only {1, 2}.
    ClausesIterator clauses(And(Or(a, b), Or(true, c)), pool);
    auto it = clauses.begin();
    ASSERT_NE(it, clauses.end());
    EXPECT_EQ(*it, (Korvanel::Clause{1, 2}));
    ++it;
    EXPECT_EQ(it, clauses.end());
    // Once exhausted, the iterator reports position -1.
    EXPECT_EQ(it.position, -1);
    // c was never reached, so never numbered.
    EXPECT_FALSE(pool->find("c"));
}
