/*
 * Checks how a comparison becomes a sum of coefficient-times-literal terms under an upper bound.
 * It also checks the folding of constant integer expressions, the encoding of pseudo-Boolean
 * constraints, and the turning of encoder clauses back into expressions. Expected forms are
 * compared as text built by describe, so both the order of the terms and the bound are pinned.
 * Linearization folds in 64 bits, and cases near the 32-bit limits check that comparisons either
 * fold to a constant or still encode in agreement with evaluate.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "expression_kit.hpp"
#include "expressions/cnf_conversion.hpp"
#include "expressions/constant_folding.hpp"
#include "expressions/evaluation.hpp"
#include "expressions/linearization.hpp"
#include "expressions/pb_clauses.hpp"
#include "pb_encoding/pb_encoder.hpp"
#include "test_support.hpp"

namespace {

const BooleanExpression a = var("a"), b = var("b"), c = var("c"), x = var("x"), y = var("y");
// kMin and kMax drive the cases whose folded values leave the 32-bit range.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Prints the terms in their stored order as coefficient*literal, then the bound; for x + y >= 1
// this gives "1*~(y) 1*~(x) <= 1", because -x - y <= -1 becomes (1 - x) + (1 - y) <= 1.
std::string describe(const LinearForm& form) {
    std::string out;
    for (const auto& [k, literal] : form.terms) out += std::to_string(k) + "*" + text(literal) + " ";
    return out + "<= " + std::to_string(form.bound);
}

// std::get<3> selects the comparison alternative, so passing any other kind of expression throws
// std::bad_variant_access.
LinearForm linearize(const BooleanExpression& comparison) {
    return linearizePseudoBooleanOperation(std::get<3>(comparison));
}

}  // namespace

TEST(ExprLinearization, TermOrderAndBound) {
    // Worked case: a < b is a - b <= -1, and writing -b as ~(b) - 1 gives a + ~(b) <= 0; the terms
    // come out in reverse order of the sum.
    const std::vector<std::pair<BooleanExpression, std::string>> cases{
        {LessOrEqual(Add(Add(num(a), num(b)), num(c)), 2), "1*c 1*b 1*a <= 2"},
        {GreaterOrEqual(Add(num(x), num(y)), 1), "1*~(y) 1*~(x) <= 1"},
        {LessThan(num(a), num(b)), "1*~(b) 1*a <= 0"},
        {LessOrEqual(Multiply(3, num(x)), 1), "3*x <= 1"},
        {LessOrEqual(Minus(num(x)), -1), "1*~(x) <= 0"},
        {LessOrEqual(Multiply(0, num(x)), 0), "0*x <= 0"},
        {GreaterThan(Multiply(num(x), Add(2, 3)), 4), "5*~(x) <= 0"},
        {LessOrEqual(Multiply(-2, num(Not(x))), -1), "2*x <= 1"},
        {LessOrEqual(Add(num(x), num(x)), 1), "1*x 1*x <= 1"},
        {LessOrEqual(num(LessOrEqual(num(a), 0)), 0), "1*(a) <= (0) <= 0"},
        // Folded in 64 bits: no wrap.
        {LessThan(num(x), kMin), "1*x <= -2147483649"},
        {LessOrEqual(Multiply(Multiply(65536, 65536), num(x)), 0), "4294967296*x <= 0"},
        // A product with 0 is 0 even when the other factor exceeds 64 bits, as in evaluate.
        {LessOrEqual(Add(Multiply(0, Multiply(Multiply(kMax, kMax), Multiply(kMax, kMax))), num(x)), 0), "1*x <= 0"},
    };
    for (const auto& [comparison, expected] : cases) EXPECT_EQ(describe(linearize(comparison)), expected);
}

// The messages must match exactly; ADD_FAILURE marks a case that did not throw.
TEST(ExprLinearization, Errors) {
    const std::vector<std::pair<BooleanExpression, std::string>> cases{
        {LessOrEqual(Multiply(num(x), num(y)), 1), "Non linear operation ((x) * (y))"},
        {Equal(num(x), 1), "Not implemented (equal case)"},
    };
    for (const auto& [comparison, message] : cases) {
        try {
            linearize(comparison);
            ADD_FAILURE() << message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    // Beyond 64 bits.
    const IntegerExpression big = Multiply(Multiply(kMax, kMax), Multiply(kMax, kMax));
    // big is kMax to the fourth power, about 2^124, so the coefficient cannot be folded into 64
    // bits.
    EXPECT_THROW(linearize(LessOrEqual(Multiply(big, num(x)), 0)), std::runtime_error);
}

// Unlike linearization, constantIntegerValue folds in 32 bits, so kMax + 1 wraps to kMin. A
// Boolean true counts as 1, an expression with a variable gives no value, and an operator type
// outside the enumeration throws.
TEST(ExprConstantFolding, WrapsAt32Bits) {
    EXPECT_EQ(constantIntegerValue(Add(kMax, 1)), kMin);
    EXPECT_EQ(constantIntegerValue(Multiply(Minus(3), boolConstant(true))), -3);
    EXPECT_EQ(constantIntegerValue(Add(1, num(x))), std::nullopt);
    EXPECT_THROW(constantIntegerValue(UnaryIntegerOperation::create(static_cast<UnaryIntegerOperation::Type>(5), 1)),
                 std::runtime_error);
}

// Comparisons near the 32-bit limits fold to constants or encode correctly
// instead of wrapping; the CNF agrees with evaluate.
TEST(ExprLinearization, ExtremeBoundsAgreeWithEvaluate) {
    // For example, kMax*x + kMax*y reaches 4294967294 when both are true; this would wrap in 32
    // bits, but here it must make the comparison with kMax false.
    const std::vector<BooleanExpression> cases{
        LessThan(num(x), kMin),
        LessOrEqual(num(x), kMax),
        GreaterThan(num(x), kMax),
        GreaterOrEqual(num(x), kMin),
        LessOrEqual(Add(Multiply(1000000000, num(x)), Multiply(1000000000, num(y))), 1000000000),
        // Coefficients beyond 32 bits that force their literal.
        LessThan(Add(Multiply(kMin, num(x)), num(y)), 0),
        GreaterThan(Multiply(kMin, num(Not(x))), kMin),
        // Sides beyond 32 bits: evaluate compares exact values, like the CNF.
        LessOrEqual(Add(Multiply(kMax, num(x)), Multiply(kMax, num(y))), kMax),
        LessThan(Add(Minus(num(x)), kMin), 0),
        GreaterThan(Add(Multiply(Multiply(Multiply(kMax, kMax), Multiply(kMax, kMax)), 0), num(y)), 0),
    };
    for (const BooleanExpression& comparison : cases) {
        // A fresh generator per case, so any auxiliaries are named from t0 again.
        NamedAuxiliaries aux;
        const BooleanExpression cnf = cnfPlusToCnfTseitin(comparison, aux.fn());
        EXPECT_EQ(expression_kit::cnfAgreesWithEvaluate(comparison, cnf, {"x", "y"}), "") << text(comparison);
    }
    // An empty NewAuxFn would throw std::bad_function_call if called, so these two show that an
    // always-false or always-true comparison folds to a constant without drawing an auxiliary.
    EXPECT_EQ(cnfPlusToCnfTseitin(LessThan(num(x), kMin), NewAuxFn{}), BooleanExpression{false});
    EXPECT_EQ(cnfPlusToCnfTseitin(LessOrEqual(num(x), kMax), NewAuxFn{}), BooleanExpression{true});
}

TEST(ExprPbClauses, FoldingAndRangeChecks) {
    PbEncoder encoder;
    NamedAuxiliaries aux;
    using Terms = std::vector<std::pair<int64_t, BooleanExpression>>;
    // With no terms the sum is 0, so bound 0 holds and bound -1 cannot.
    EXPECT_EQ(encodePseudoBooleanConstraint({}, 0, encoder, aux.fn()), BooleanExpression{true});
    EXPECT_EQ(encodePseudoBooleanConstraint({}, -1, encoder, aux.fn()), BooleanExpression{false});
    // A true constant term moves into the bound; a false one is dropped.
    EXPECT_EQ(encodePseudoBooleanConstraint(Terms{{2, true}, {1, x}}, 1, encoder, aux.fn()), BooleanExpression{false});
    // With 2*true, the line above becomes x <= 1 - 2 = -1, which is false for any x; dropping
    // 2*false here leaves x <= 1, which always holds.
    EXPECT_EQ(encodePseudoBooleanConstraint(Terms{{2, false}, {1, x}}, 1, encoder, aux.fn()), BooleanExpression{true});
    // A coefficient beyond 32 bits above the bound forces its literal false.
    EXPECT_EQ(text(encodePseudoBooleanConstraint(Terms{{int64_t{1} << 33, x}, {1, y}}, 1, encoder, aux.fn())),
              "~(x)");
    // Otherwise what the encoder cannot take is an error.
    EXPECT_THROW(encodePseudoBooleanConstraint(Terms{{int64_t{1} << 33, x}, {int64_t{1} << 33, y}}, int64_t{1} << 33,
                                               encoder, aux.fn()),
                 std::runtime_error);
}

// identifiers maps encoder ids to expressions. A positive literal gives its expression, a negative
// one its negation, and an id not in the map, such as 7, gets an auxiliary; the empty clause is
// false.
TEST(ExprPbClauses, ClauseBackTranslation) {
    IdentifierMap identifiers{{1, x}, {2, Not(y)}};
    NamedAuxiliaries aux;
    EXPECT_EQ(clauseToExpression({}, identifiers, aux.fn()), BooleanExpression{false});
    EXPECT_EQ(text(clauseToExpression({1, -2, 7}, identifiers, aux.fn())), "((x) | (~(~(y)))) | (t0)");
    // The same encoder variable keeps its auxiliary.
    EXPECT_EQ(text(clauseToExpression({-7}, identifiers, aux.fn())), "~(t0)");
    // Both fn() calls share one counter, so a count of one shows that id 7 got a single auxiliary
    // across the two calls.
    EXPECT_EQ(aux.calls(), 1);
}
