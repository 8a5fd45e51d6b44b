/*
 * Checks the node builders: each call makes a fresh node, and operands are stored as given with no
 * simplification, so Not(Not(x)) keeps both nots and And(x, true) keeps true. In
 * BooleanExpression, indices 0 to 3 hold Bool, unary, binary and comparison nodes, and turning a
 * node into an expression value shares ownership of that node.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

TEST(ExprNodes, BuildersKeepEveryNodeAndShareOperands) {
    const BooleanExpression x = var("x");
    const BooleanExpression x2 = var("x");
    // Equal names do not merge: two var("x") calls give two nodes.
    EXPECT_NE(std::get<0>(x).get(), std::get<0>(x2).get());
    EXPECT_EQ(std::get<0>(x2)->name, "x");

    const BooleanExpression notNot = Not(Not(x));
    const auto& outer = std::get<1>(notNot);
    EXPECT_EQ(outer->type, UnaryOperation::Type::NOT);
    EXPECT_EQ(std::get<1>(outer->operand)->operand, x);

    const IntegerExpression sum = Add(2, 3);
    EXPECT_EQ(std::get<3>(sum)->type, BinaryIntegerOperation::Type::ADD);
    EXPECT_EQ(std::get<0>(std::get<3>(sum)->lhs), 2);
    EXPECT_EQ(std::get<2>(Minus(5))->type, UnaryIntegerOperation::Type::MINUS);

    const BooleanExpression withTrue = And(x, true);
    EXPECT_EQ(std::get<2>(withTrue)->rhs, BooleanExpression{true});

    const BooleanExpression lt = LessThan(num(x), 4);
    EXPECT_EQ(lt.index(), 3u);
    EXPECT_EQ(std::get<3>(lt)->type, PseudoBooleanOperation::Type::LESS_THAN);
    EXPECT_EQ(std::get<3>(lt)->lhs, num(x));
    EXPECT_EQ(std::get<3>(lt)->rhs, IntegerExpression{4});
    // A comparison is a Boolean operand and a summand.
    EXPECT_EQ(std::get<2>(And(lt, Not(lt)))->lhs, lt);
    EXPECT_EQ(std::get<1>(std::get<3>(Add(num(lt), 1))->lhs), lt);

    const BooleanExpression shared = And(withTrue, withTrue);
    // Reusing one value as both operands shares its node rather than copying it.
    EXPECT_EQ(std::get<2>(std::get<2>(shared)->lhs).get(), std::get<2>(std::get<2>(shared)->rhs).get());
}

TEST(ExprNodes, ConversionToValueSharesOwnership) {
    const auto node = BinaryOperation::create(BinaryOperation::Type::OR, var("a"), var("b"));
    const BooleanExpression value = *node;
    EXPECT_EQ(std::get<2>(value).get(), node.get());
    // Two owners: node itself and the pointer now held inside value.
    EXPECT_EQ(node.use_count(), 2);
    const auto sum = BinaryIntegerOperation::create(BinaryIntegerOperation::Type::MULTIPLY, 2, var("a"));
    EXPECT_EQ(std::get<3>(IntegerExpression(*sum)).get(), sum.get());
}
