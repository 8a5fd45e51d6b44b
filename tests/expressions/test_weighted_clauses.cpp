/*
 * Checks how add_to_weighted_container turns a linear integer objective into weighted soft clauses
 * plus a returned constant, how it writes the hard constraint's clauses, and how it fails on
 * nonlinear or overflowing input. Each case runs against a WeightedRecorder, which keeps every
 * clause in call order with its weight (none for a hard clause), and a fresh DimacsVariablePool
 * that supplies the ids. The last test enumerates small random models through the recorder's
 * forEachFeasible. It checks that the clauses never overstate the objective and that they reach
 * the objective's best value under the constraint.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>

#include <korvanel/wclause_container.hpp>

#include "expression_kit.hpp"
#include "expressions/auxiliary_variables.hpp"
#include "expressions/evaluation.hpp"
#include "expressions/full_cnf.hpp"
#include "expressions/weighted_clauses.hpp"
#include "test_support.hpp"
#include "weighted_recorder.hpp"

namespace {

const BooleanExpression a = var("a"), b = var("b"), x = var("x"), y = var("y"), z = var("z");
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

using Recorder = WeightedRecorder;
using Calls = std::vector<std::pair<std::optional<uint64_t>, Korvanel::Clause>>;
// An empty weight, which is how the recorder marks a hard clause.
const std::optional<uint64_t> hard;

CnfTransformer identity() {
    return [](const BooleanExpression& e) { return e; };
}
// Rewrites through modref, whose new variables come from defaultNewAux; the reification test finds
// them under names starting with "aux_".
CnfTransformer toCnf() {
    return [](const BooleanExpression& e) { return modref(e, defaultNewAux); };
}

// The message of the failure, and how many clauses reached the container before it.
std::pair<std::string, size_t> errorOf(const IntegerExpression& obj) {
    // The constraint is true and the transformer is the identity, so only the objective can fail.
    // The returned count shows how many clauses were written before the throw.
    Recorder recorder;
    try {
        add_to_weighted_container(obj, true, identity(), recorder, std::make_shared<DimacsVariablePool>());
    } catch (const std::runtime_error& e) {
        return {e.what(), recorder.calls.size()};
    }
    return {"(no error)", recorder.calls.size()};
}

}  // namespace

TEST(ExprWeightedClauses, SoftTermsAndReturnedConstant) {
    struct Case {
        IntegerExpression obj;
        int64_t result;
        Calls calls;
    };
    // Worked through for the first case, 3x - 2y + 5. x gets weight 3 on [1]. The negative term
    // becomes weight 2 on [-2], since -2y = -2 + 2(1 - y), so the constant is 5 - 2 = 3. The other
    // cases show that zero weights are still written, repeated terms are not merged, and true and
    // false fold into the constant.
    const std::vector<Case> cases{
        {Add(Add(Multiply(3, num(x)), Multiply(-2, num(y))), 5), 3, {{3, {1}}, {2, {-2}}}},
        {IntegerExpression{7}, 7, {}},
        {Minus(num(x)), -1, {{1, {-1}}}},
        {Multiply(2, Add(num(x), 3)), 6, {{2, {1}}}},
        {Multiply(0, num(x)), 0, {{0, {1}}}},
        {Add(num(x), num(x)), 0, {{1, {1}}, {1, {1}}}},
        {num(Or(x, Not(y))), 0, {{1, {1, -2}}}},
        {Multiply(4, num(Or(x, true))), 4, {}},
        {Multiply(4, num(Or(x, false))), 0, {{4, {1}}}},
        {Add(num(false), Multiply(3, boolConstant(true))), 3, {}},
        {Multiply(-3, boolConstant(false)), 0, {}},
        // Products of constants fold in 64 bits whatever the bracketing.
        {Multiply(2, Multiply(kMax, num(x))), 0, {{4294967294u, {1}}}},
        {Multiply(Multiply(2, kMax), num(x)), 0, {{4294967294u, {1}}}},
        {Multiply(Multiply(kMin, kMin), num(Not(x))), 0, {{4611686018427387904u, {-1}}}},
        {Multiply(Multiply(kMax, 4), boolConstant(true)), 8589934588, {}},
        {Multiply(Multiply(Multiply(Multiply(kMin, kMin), 4), 0), num(x)), 0, {{0, {1}}}},
    };
    for (const Case& test : cases) {
        // A fresh recorder and pool for each case, so ids restart at 1 and the expected clauses
        // can name x as 1 and y as 2.
        Recorder recorder;
        const int64_t result =
            add_to_weighted_container(test.obj, true, identity(), recorder, std::make_shared<DimacsVariablePool>());
        EXPECT_EQ(result, test.result) << text(test.obj);
        EXPECT_EQ(recorder.calls, test.calls) << text(test.obj);
    }
}

TEST(ExprWeightedClauses, ReificationAndHardClauses) {
    auto pool = std::make_shared<DimacsVariablePool>();
    Recorder recorder;
    // First term reified (an AND), second a variable q; the hard part holds z.
    const BooleanExpression q = var("q");
    const int64_t result = add_to_weighted_container(Add(Multiply(5, num(And(a, b))), num(q)), Or(z, a), toCnf(),
                                                     recorder, pool);
    EXPECT_EQ(result, 0);
    // The auxiliary standing for a & b is created first, so it holds id 1, ahead of q, z, a and b.
    const std::string aux = pool->name(1).value();
    EXPECT_EQ(aux.rfind("aux_", 0), 0u);
    // These names already exist, so get_variable only reads their ids back and adds nothing.
    EXPECT_EQ(pool->get_variable("q"), 2);
    EXPECT_EQ(pool->get_variable("z"), 3);
    EXPECT_EQ(pool->get_variable("a"), 4);
    EXPECT_EQ(pool->get_variable("b"), 5);
    // Soft clauses first, then the hard constraint, then the definition aux -> a & b.
    const Calls expected{{5, {1}}, {1, {2}}, {hard, {3, 4}}, {hard, {-1, 5}}, {hard, {-1, 4}}};
    // Only aux -> b and aux -> a are written, not the converse. The soft weight 5 on aux can
    // therefore be earned only where a & b holds.
    EXPECT_EQ(recorder.calls, expected);

    struct Case {
        IntegerExpression obj;
        int64_t result;
        Calls calls;
    };
    // Ids in the first case: the reified term is 1, t is 2 and x is 3. In the second, a is 1 and b
    // is 2, and -2(a & b) = -2 + 2(~a | ~b), which gives the constant -2.
    const std::vector<Case> cases{
        // A comparison is reified: soft [aux], hard aux -> (t -> ~x) with t = aux_k naming x <= 0.
        {num(LessOrEqual(num(x), 0)), 0, {{1, {1}}, {hard, {-1, 2}}, {hard, {-2, -3}}}},
        // The negated term ~(a & b) transforms into one clause: no reification.
        {Multiply(-2, num(And(a, b))), -2, {{2, {-1, -2}}}},
    };
    for (const Case& test : cases) {
        Recorder calls;
        EXPECT_EQ(add_to_weighted_container(test.obj, true, toCnf(), calls, std::make_shared<DimacsVariablePool>()),
                  test.result);
        EXPECT_EQ(calls.calls, test.calls) << text(test.obj);
    }
}

TEST(ExprWeightedClauses, Errors) {
    using Failure = std::pair<std::string, size_t>;
    // A product of two variables is refused before any clause is written, and the message prints
    // the whole offending objective.
    EXPECT_EQ(errorOf(Multiply(num(x), num(y))), Failure("Found non linear operation: (x) * (y)", 0));
    EXPECT_EQ(errorOf(Add(num(z), Multiply(num(x), num(y)))),
              Failure("Found non linear operation: (z) + ((x) * (y))", 0));
    // Coefficient products beyond 64 bits fail while splitting, before any clause.
    const IntegerExpression twoTo62 = Multiply(kMin, kMin);
    const std::string overflow = "Integer overflow (the value does not fit in 64 bits)";
    // 2^62 times 4 is 2^64, which fits neither int64 nor uint64, so the coefficient itself cannot
    // be formed.
    EXPECT_EQ(errorOf(Multiply(Multiply(twoTo62, 4), num(x))), Failure(overflow, 0));
    // The returned constant overflows at the third term; the first two soft clauses stay.
    const IntegerExpression minus62 = Minus(twoTo62);
    // Each term -2^62 x becomes weight 2^62 on the negated variable and adds -2^62 to the
    // constant. Two terms reach -2^63, the least int64 value, and the third goes below it after
    // two clauses have been recorded.
    EXPECT_EQ(errorOf(Add(Add(Multiply(minus62, num(x)), Multiply(minus62, num(y))), Multiply(minus62, num(z)))),
              Failure(overflow, 2));

    Recorder recorder;
    // An empty std::function throws std::bad_function_call when called, and the container lets it
    // propagate.
    EXPECT_THROW(add_to_weighted_container(num(x), true, CnfTransformer{}, recorder,
                                           std::make_shared<DimacsVariablePool>()),
                 std::bad_function_call);
    EXPECT_THROW(add_to_weighted_container(num(x), true, identity(), recorder, nullptr), std::invalid_argument);
    // Neither failure leaves a clause in the container.
    EXPECT_TRUE(recorder.calls.empty());
}

// For every assignment satisfying the hard clauses, the returned constant
// plus the satisfied weight is at most the objective, and the best such
// assignment reaches the best objective value of the constraint.
TEST(ExprWeightedClauses, ObjectiveBoundOnRandomModels) {
    // Three variables, no xor and depth 2 keep the models small enough to enumerate.
    expression_kit::GeneratorOptions options;
    options.variables = 3;
    options.xor_ = false;
    options.max_depth = 2;
    int checked = 0;
    for (uint32_t seed = 0; seed < 120; ++seed) {
        expression_kit::RandomExpressions random(seed, options);
        const BooleanExpression constraint = random.boolean();
        // Negative and positive coefficients around a plain sum make both splitting cases occur in
        // one objective.
        IntegerExpression obj = Multiply(-2, num(random.boolean()));
        obj = Add(obj, random.sum());
        obj = Add(obj, Multiply(3, num(random.boolean())));

        auto pool = std::make_shared<DimacsVariablePool>();
        // Registering the model's names first gives them ids 1 to n in names() order, which the
        // assignment built below relies on; auxiliaries take the ids after them.
        for (const std::string& name : random.names()) pool->get_variable(name);
        Recorder recorder;
        const int64_t constant = add_to_weighted_container(obj, constraint, toCnf(), recorder, pool);
        // Every variable, auxiliaries included, has to be enumerated. More than 16 would mean over
        // 65536 assignments, so such seeds are skipped.
        const int variables = pool->next_id - 1;
        if (variables > 16) continue;
        ++checked;

        const std::optional<int64_t> bestWeighted = recorder.forEachFeasible(
            variables, constant, [&](const std::function<bool(int64_t)>& value, int64_t total) {
                expression_kit::Assignment assignment;
                for (size_t i = 0; i < random.names().size(); ++i) assignment[random.names()[i]] = value(i + 1);
                // The constant plus the satisfied weight may fall short of the objective but never
                // exceed it.
                EXPECT_LE(total, evaluateInteger(obj, assignment)) << "seed " << seed;
            });
        std::optional<int64_t> bestObjective;
        for (const auto& assignment : expression_kit::allAssignments(random.names())) {
            if (!evaluate(constraint, assignment)) continue;
            const int64_t v = evaluateInteger(obj, assignment);
            // value_or(v) seeds the maximum with the first satisfying assignment.
            bestObjective = std::max(bestObjective.value_or(v), v);
        }
        // Both sides must be empty when no assignment satisfies the constraint.
        ASSERT_EQ(bestWeighted, bestObjective) << "seed " << seed << ": " << text(obj) << " s.t. " << text(constraint);
    }
    // More than 60 of the 120 seeds must be small enough to check, so the skipping cannot leave
    // the test hollow.
    EXPECT_GT(checked, 60);
}
