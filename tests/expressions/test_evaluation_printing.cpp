/*
 * Tests evaluate and evaluateInteger against a map of variable truth values, along with the fully
 * parenthesised text from toString and the operands returned by flattenBinaryOperation. Integer
 * terms are computed exactly in 64 bits, with a true variable counting as 1. Any value or
 * comparison that leaves that range throws std::runtime_error instead of wrapping. A missing
 * variable surfaces as std::out_of_range from map::at, and an operator value outside the known
 * types as "unreachable!". Which error appears depends on whether a node kind checks its operator
 * before or after its operands.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "expressions/evaluation.hpp"
#include "expressions/flattening.hpp"
#include "test_support.hpp"

namespace {

const BooleanExpression x = var("x");
const BooleanExpression y = var("y");

// One truth-value case: the expression, the values of its variables, and the result evaluate must
// return.
struct EvaluationCase {
    BooleanExpression expression;
    std::map<std::string, bool> assignment;
    bool expected;
};

}  // namespace

TEST(ExprEvaluation, TruthValues) {
    // If(false, x) holds whatever x is. num(Not(x)) is 1 when x is false, so 3 > 2 holds. With x
    // true, x <= 0 is false, so its number 0 is not >= 1.
    const std::vector<EvaluationCase> cases{
        {If(false, x), {{"x", false}}, true},
        {Iff(x, y), {{"x", true}, {"y", true}}, true},
        {Xor(x, x), {{"x", true}}, false},
        {Xor(x, y), {{"x", true}, {"y", false}}, true},
        {LessThan(Minus(num(x)), 0), {{"x", true}}, true},
        {Equal(Add(num(x), num(y)), 1), {{"x", true}, {"y", false}}, true},
        {GreaterThan(Multiply(3, num(Not(x))), 2), {{"x", false}}, true},
        {GreaterOrEqual(num(LessOrEqual(num(x), 0)), 1), {{"x", true}}, false},
        // Two Bool nodes named x are one variable.
        {And(var("x"), Not(var("x"))), {{"x", true}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(evaluate(c.expression, c.assignment), c.expected) << text(c.expression);
}

// Integer values are exact, as the comparisons of them; beyond 64 bits both fail.
TEST(ExprEvaluation, IntegersAreExactAsTheirComparisons) {
    // The 32-bit limits. With x and y true, several cases below go past them.
    const int32_t max = 2147483647;
    const int32_t min = -max - 1;
    const IntegerExpression twoMax = Add(Multiply(max, num(x)), Multiply(max, num(y)));
    // min * min is 2^62, so power62 is 2^62 with x true. Two of them minus 1 give INT64_MAX, and
    // power62 times -2 gives INT64_MIN.
    const IntegerExpression power62 = Multiply(Multiply(min, num(x)), min);
    const std::map<std::string, bool> ones{{"x", true}, {"y", true}};
    // The last case is 0 even though its other factor, power62 squared, is 2^124. A zero factor
    // must not throw.
    const std::vector<std::pair<IntegerExpression, int64_t>> cases{
        {Add(num(x), Multiply(3, num(y))), 4},
        {Add(max, 1), int64_t{max} + 1},
        {Minus(min), -int64_t{min}},
        {Add(Minus(num(x)), min), int64_t{min} - 1},
        {twoMax, 2 * int64_t{max}},
        {Multiply(Multiply(65536, num(x)), 65536), int64_t{1} << 32},
        {Add(power62, Add(power62, Minus(num(y)))), std::numeric_limits<int64_t>::max()},
        {Multiply(power62, -2), std::numeric_limits<int64_t>::min()},
        {Multiply(0, Multiply(power62, power62)), 0},
    };
    for (const auto& [term, value] : cases) {
        EXPECT_EQ(evaluateInteger(term, ones), value) << text(term);
        // Comparisons against the 32-bit limits follow the exact 64-bit value. For example, twoMax
        // <= max is false.
        EXPECT_EQ(evaluate(GreaterOrEqual(term, min), ones), value >= min) << text(term);
        EXPECT_EQ(evaluate(GreaterOrEqual(term, 0), ones), value >= 0) << text(term);
        EXPECT_EQ(evaluate(LessOrEqual(term, max), ones), value <= max) << text(term);
    }
    // Each term leaves 64 bits: 2^63, the negation of -2^63, -2^63 - 1, and max^4. Both the value
    // and any comparison of it throw.
    for (const IntegerExpression& term : {Multiply(power62, 2), Minus(Multiply(power62, -2)),
                                          Add(Multiply(power62, -2), Minus(num(x))),
                                          Multiply(Multiply(max, max), Multiply(max, max))}) {
        EXPECT_THROW(evaluateInteger(term, ones), std::runtime_error) << text(term);
        EXPECT_THROW(evaluate(GreaterOrEqual(term, 0), ones), std::runtime_error) << text(term);
    }
}

// Comparisons compare exact values (64-bit).
TEST(ExprEvaluation, ComparisonsDoNotWrap) {
    const int32_t max = 2147483647;
    const IntegerExpression twoMax = Add(Multiply(max, num(x)), Multiply(max, num(y)));
    const std::map<std::string, bool> ones{{"x", true}, {"y", true}};
    // 2 * max, 4294967294, does not wrap to a negative number.
    EXPECT_FALSE(evaluate(LessOrEqual(twoMax, max), ones));
    EXPECT_TRUE(evaluate(GreaterThan(twoMax, 0), ones));
    EXPECT_TRUE(evaluate(LessThan(Add(Minus(num(x)), -max - 1), 0), ones));
    // A zero factor gives 0 even with a product beyond 64 bits beside it, and no variables are
    // needed.
    EXPECT_TRUE(evaluate(Equal(Multiply(0, Multiply(Multiply(max, max), Multiply(max, max))), 0), {}));
    // Beyond 64 bits a comparison has no exact sides.
    EXPECT_THROW(evaluate(GreaterThan(Multiply(Multiply(max, max), Multiply(max, num(x))), 0), ones),
                 std::runtime_error);
}

TEST(ExprEvaluation, MissingVariableAndBadOperatorFail) {
    try {
        // An unassigned variable throws from the map lookup.
        evaluate(x, {});
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "map::at");
    }
    // Both operands are always evaluated.
    EXPECT_THROW(evaluate(Or(true, x), {}), std::out_of_range);
    // A binary node whose operator value is not one of the known types.
    const BooleanExpression bad = BinaryOperation::create(static_cast<BinaryOperation::Type>(9), true, true);
    try {
        evaluate(bad, {});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unreachable!");
    }
    // Printing that node throws as well.
    EXPECT_THROW(toString(bad), std::runtime_error);
    EXPECT_THROW(evaluateInteger(UnaryIntegerOperation::create(static_cast<UnaryIntegerOperation::Type>(3), 1), {}),
                 std::runtime_error);
}

// A negation checks its operator before its operand, a binary node after both.
TEST(ExprEvaluation, OperatorCheckedBeforeOrAfterOperands) {
    const auto badNot = [](const BooleanExpression& operand) {
        return BooleanExpression{UnaryOperation::create(static_cast<UnaryOperation::Type>(7), operand)};
    };
    const auto badMinus = [](const IntegerExpression& operand) {
        return IntegerExpression{UnaryIntegerOperation::create(static_cast<UnaryIntegerOperation::Type>(3), operand)};
    };
    const auto badCompare = [](const IntegerExpression& lhs, const IntegerExpression& rhs) {
        return BooleanExpression{
            PseudoBooleanOperation::create(static_cast<PseudoBooleanOperation::Type>(9), lhs, rhs)};
    };
    const IntegerExpression badProduct =
        BinaryIntegerOperation::create(static_cast<BinaryIntegerOperation::Type>(5), num(x), 1);
    // The bad negation fails on its operator before reading x. Bad binary and comparison nodes
    // evaluate their operands first, so the missing x is reported, unless the operands are
    // constants. Integer nodes split the same way: the bad Minus fails on its operator first,
    // while the bad product reads x first.
    const std::vector<std::pair<BooleanExpression, std::string>> cases{
        {badNot(x), "unreachable!"},
        {BinaryOperation::create(static_cast<BinaryOperation::Type>(9), x, true), "map::at"},
        {badCompare(num(x), 1), "map::at"},
        {badCompare(1, 1), "unreachable!"},
        {LessThan(badMinus(num(x)), 1), "unreachable!"},
        {LessThan(badProduct, 1), "map::at"},
    };
    for (const auto& [expression, message] : cases) {
        try {
            evaluate(expression, {});
            ADD_FAILURE() << message;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), message.c_str());
        }
    }
}

TEST(ExprPrinting, FullyParenthesisedText) {
    // Every operand is wrapped in parentheses. Constants print as 1 and 0, names print as written
    // even with spaces, and negative numbers keep their sign.
    const std::vector<std::pair<std::string, std::string>> cases{
        {text(And(x, Or(y, true))), "(x) & ((y) | (1))"},
        {text(LessThan(Add(num(x), 2), -3)), "((x) + (2)) < (-3)"},
        {text(Not(Not(x))), "~(~(x))"},
        {text(Minus(-5)), "-(-5)"},
        {text(BooleanExpression{true}), "1"},
        {text(boolConstant(false)), "0"},
        {text(var("a b")), "a b"},
        {text(IntegerExpression{-2147483647 - 1}), "-2147483648"},
        {text(Xor(If(x, y), Iff(x, y))), "((x) -> (y)) ^ ((x) <-> (y))"},
        {text(And(LessOrEqual(1, 2), And(Equal(1, 2), And(GreaterOrEqual(1, 2), GreaterThan(Multiply(num(x), 2), 2))))),
         "((1) <= (2)) & (((1) == (2)) & (((1) >= (2)) & (((x) * (2)) > (2))))"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(ExprFlattening, OperandsOfTheMaximalChain) {
    const BooleanExpression a = var("a"), b = var("b"), c = var("c"), d = var("d"), e = var("e");
    const BooleanExpression inner = Or(d, e);
    // Operands sharing the root's operator are collected left to right. A node with another
    // operator, like inner, counts as one operand.
    auto parts = flattenBinaryOperation(std::get<2>(And(And(a, b), And(c, inner))));
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], a);
    EXPECT_EQ(parts[1], b);
    EXPECT_EQ(parts[2], c);
    EXPECT_EQ(parts[3], inner);
    // An And under an Or ends the chain, leaving two operands.
    parts = flattenBinaryOperation(std::get<2>(Or(a, And(b, c))));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(text(parts[1]), "(b) & (c)");
}
