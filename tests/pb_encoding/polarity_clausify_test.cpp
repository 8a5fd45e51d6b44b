// Clausification of formulas: exact clause order, sharing, failure, depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/formula_builders.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/pb_test_kit.hpp"

namespace {

using F = std::shared_ptr<FormulaClass>;
using Clauses = std::vector<std::vector<int>>;

// Shortcut for a literal node; the tests pass -v for a negated variable.
F lit(int l) { return FormulaClass::newLiteral(l); }

// Result of asserting one formula: the clauses in emission order, and nextVar, one above the
// biggest auxiliary variable handed out.
struct Outcome {
    Clauses clauses;
    int nextVar;
};

// Each call gets a fresh database and an AuxVarManager starting at 10, so the first auxiliary is
// 10, above the inputs 1 to 5 used here. Conditionals are set before the formula, so every clause
// gets their negations appended; the {7} case shows -7 last.
Outcome assertFormula(const F& f, std::vector<int> conditionals = {}) {
    VectorClauseDatabase db(std::make_shared<PBConfigClass>());
    db.addConditionals(conditionals);
    AuxVarManager aux(10);
    db.addFormula(f, aux);
    // When no auxiliary is taken, as for a bare literal, nextVar comes out as 10, the start value.
    return {db.getClauses(), aux.getBiggestReturnedAuxVar() + 1};
}

// Truth value of a formula without full-adder or undefined nodes.
bool evaluate(const F& f, const std::vector<bool>& value) {
    // Both constants set true here, before the node's sign is applied at the end.
    bool result;
    if (f->data == _true_->data || f->data == _false_->data) {
        result = true;
    } else if (f->flags & FormulaClass::LITERAL) {
        // The variable number is data >> 2, so value is indexed by variable and must reach the
        // largest one used.
        result = value[f->data >> 2];
    } else if (f->flags & FormulaClass::AND_NODE) {
        result = true;
        // && stops evaluating the remaining children once one is false.
        for (const F& c : f->children) result = result && evaluate(c, value);
    } else if (f->flags & FormulaClass::EQUIV_NODE) {
        result = evaluate(f->children[0], value) == evaluate(f->children[1], value);
    } else {
        // Any other node is read as if-then-else, with children 0, 1 and 2 as condition, then and
        // else.
        result = evaluate(f->children[0], value) ? evaluate(f->children[1], value) : evaluate(f->children[2], value);
    }
    // The sign is applied last, so ~AND gives the negated conjunction.
    return f->isNegated() ? !result : result;
}

}  // namespace

TEST(PolarityClausifyTest, ExactClausesOfSmallFormulas) {
    const F x3 = lit(3), x5 = lit(5);
    // Asserted true, the AND needs only the implications from its variable 10 to each child, then
    // the unit {10}.
    EXPECT_EQ(assertFormula(AND(x3, x5)).clauses, (Clauses{{-10, 5}, {-10, 3}, {10}}));
    // Asserted false, only the converse clause (x3 and x5 imply 10) is emitted, then the unit
    // {-10}.
    EXPECT_EQ(assertFormula(~AND(x3, x5)).clauses, (Clauses{{10, -5, -3}, {-10}}));
    const Outcome literal = assertFormula(x3);
    EXPECT_EQ(literal.clauses, (Clauses{{3}}));
    EXPECT_EQ(literal.nextVar, 10);
    // Constants still take variable 10: false gives the contradicting units {10} and {-10}, while
    // true repeats {10}.
    EXPECT_EQ(assertFormula(_false_).clauses, (Clauses{{10}, {-10}}));
    EXPECT_EQ(assertFormula(_true_).clauses, (Clauses{{10}, {10}}));
    EXPECT_EQ(assertFormula(AND(x3, x5), {7}).clauses, (Clauses{{-10, 5, -7}, {-10, 3, -7}, {10, -7}}));

    // if-then-else, equivalence and monotonic if-then-else, both signs
    const F c = lit(1), t = lit(2), e = lit(4);
    const F ite = FormulaClass::newITE(c, t, e);
    // 10 implies c → t and ¬c → e, plus the redundant t ∨ e, then the unit.
    EXPECT_EQ(assertFormula(ite).clauses, (Clauses{{-10, -1, 2}, {-10, 1, 4}, {-10, 2, 4}, {10}}));
    // The negated form gives the converse clauses: (c ∧ t), (¬c ∧ e) and (t ∧ e) each imply 10.
    // The last clause lists 10 at its end.
    EXPECT_EQ(assertFormula(~ite).clauses, (Clauses{{10, -1, -2}, {10, 1, -4}, {-2, -4, 10}, {-10}}));
    const F eq = FormulaClass::newEquiv(t, e);
    EXPECT_EQ(assertFormula(eq).clauses, (Clauses{{-10, -2, 4}, {-10, 2, -4}, {10}}));
    EXPECT_EQ(assertFormula(~eq).clauses, (Clauses{{10, -2, -4}, {10, 2, 4}, {-10}}));
    const F mono = FormulaClass::newMonotonic_ITE(c, t, e);
    EXPECT_EQ(assertFormula(mono).clauses, (Clauses{{4, -10}, {2, -1, -10}, {10}}));
    // The monotonic if-then-else yields the same two clauses under both signs (10 → e and 10 ∧ c →
    // t); only the final unit changes.
    EXPECT_EQ(assertFormula(~mono).clauses, (Clauses{{4, -10}, {2, -1, -10}, {-10}}));
}

TEST(PolarityClausifyTest, NodesAreSharedWithinOneFormulaOnly) {
    const F x = lit(1), y = lit(2), z = lit(3);
    const F shared = AND(x, y);
    // shared occurs twice in one formula, the second time beneath two negations.
    const F twice = AND(AND(shared, z), ~AND(~shared, z));
    const Outcome run = assertFormula(twice);
    int definitionsOfShared = 0;
    // Only shared's definition has a two-literal clause with y (2) second, so this counts how
    // often shared was defined.
    for (const auto& clause : run.clauses)
        if (clause.size() == 2 && clause[1] == 2) ++definitionsOfShared;
    EXPECT_EQ(definitionsOfShared, 1);

    VectorClauseDatabase db(std::make_shared<PBConfigClass>());
    AuxVarManager aux(10);
    db.addFormula(shared, aux);
    db.addFormula(shared, aux);
    // Across two addFormula calls nothing is shared: the second call defines shared again with
    // variable 11.
    EXPECT_EQ(db.getClauses(), (Clauses{{-10, 2}, {-10, 1}, {10}, {-11, 2}, {-11, 1}, {11}}));

    // A negated conjunction of 3+ children, one of which is a conjunction
    // of 3+ children: one clause of the outer variable and all negated children.
    std::vector<F> inner{x, y, z};
    std::vector<F> outer{AND(inner), lit(4), lit(5)};
    // Under the negation the inner AND (11) gets 11 ∨ ¬1 ∨ ¬2 ∨ ¬3, emitted first. The outer AND
    // (10) gets one clause 10 ∨ ¬11 ∨ ¬4 ∨ ¬5. The third clause is not checked.
    const Outcome nested = assertFormula(~AND(outer));
    ASSERT_EQ(nested.clauses.size(), 3u);
    EXPECT_EQ(nested.clauses[0], (std::vector<int>{11, -1, -2, -3}));
    std::vector<int> outerClause = nested.clauses[1];
    EXPECT_EQ(outerClause.front(), 10);
    // Only the leading 10 has a fixed position, so the rest is compared sorted.
    std::sort(outerClause.begin(), outerClause.end());
    EXPECT_EQ(outerClause, (std::vector<int>{-11, -5, -4, 10}));
}

TEST(PolarityClausifyTest, AssertedFormulaHasAModelExactlyWhenTrue) {
    // Fixed seed, so each run builds the same 200 formulas.
    std::mt19937 rng(7);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 200; ++round) {
        std::vector<F> pool{_true_, _false_};
        // Each variable 1 to 4 enters the pool once, with a random sign, beside both constants.
        for (int v = 1; v <= 4; ++v) pool.push_back(lit(pick(2) ? v : -v));
        for (int step = 0; step < 8; ++step) {
            // Operands are drawn from the whole pool, possibly the same node twice, so later nodes
            // reuse earlier ones.
            F a = pool[pick(pool.size())], b = pool[pick(pool.size())], c = pool[pick(pool.size())];
            F made;
            switch (pick(5)) {
                case 0: made = AND(a, b); break;
                case 1: made = XOR(a, b); break;
                case 2: made = ITE(a, b, c); break;
                case 3: {
                    std::vector<F> list{a, b, c};
                    made = AND(list);
                    break;
                }
                default: made = ~a; break;
            }
            pool.push_back(made);
        }
        const F f = pool.back();
        const Outcome run = assertFormula(f);
        // The clauses are checked over the input variables 1 to 4 against evaluate as the expected
        // truth value.
        ASSERT_TRUE(pbtest::satisfiableExactlyWhen(run.clauses, {1, 2, 3, 4},
                                                   [&f](const std::vector<bool>& value) { return evaluate(f, value); }))
            << "round " << round;
    }
}

TEST(PolarityClausifyTest, UnencodableNodeThrowsAndLeavesDatabaseUsable) {
    const F x = lit(1), y = lit(2), z = lit(3);
    // Both full-adder nodes and the undefined node sit under an AND, so the failure arises below
    // the root.
    for (const F& bad : {FormulaClass::newFAs(x, y, z), FormulaClass::newFAc(x, y, z), _undef_}) {
        VectorClauseDatabase db(std::make_shared<PBConfigClass>());
        AuxVarManager aux(10);
        try {
            db.addFormula(AND(x, bad), aux);
            FAIL() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Error cannot encode Formula");
        }
        // Clauses left by the failed call are dropped and the same aux manager goes on. The 3
        // clauses are then AND(x, y)'s two definitions and its unit.
        db.getClauses().clear();
        db.addFormula(AND(x, y), aux);
        EXPECT_EQ(db.getClauses().size(), 3u);
    }
}

TEST(PolarityClausifyTest, MillionDeepFormulaClausifiesAndTearsDown) {
    constexpr int depth = 1000000;
    auto config = std::make_shared<PBConfigClass>();
    for (bool negated : {false, true}) {
        CountingClauseDatabase db(config);
        // Auxiliaries start at depth + 1, above every input variable 1 to depth.
        AuxVarManager aux(depth + 1);
        {
            // The chain lives in this scope only, so its million-level teardown runs here, inside
            // the test.
            F chain = lit(1);
            // Each step wraps the previous chain, giving depth - 1 nested two-child AND nodes.
            for (int v = 2; v <= depth; ++v) chain = AND(lit(v), chain);
            db.addFormula(negated ? ~chain : chain, aux);
        }
        // Asserted true, each AND gives two clauses plus one final unit. Asserted false, each
        // gives one clause plus the unit, which makes depth. For depth 3 the counts are 5 and 3.
        EXPECT_EQ(db.getNumberOfClauses(), negated ? uint64_t(depth) : uint64_t(2 * (depth - 1) + 1));
        // The depth - 1 ANDs take depth + 1 up to 2·depth - 1; for depth 3 these are 4 and 5.
        EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 2 * depth - 1);
    }
}
