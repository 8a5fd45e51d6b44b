/*
 * Builds expression nodes for each Boolean, integer and comparison operation by forwarding to the
 * node types' create functions, keeping the operand order as given. Two local helpers cover the
 * binary Boolean and comparison cases, so each public builder only picks the type.
 */
#include "expressions/constructors.hpp"

#include "expressions/nodes.hpp"

namespace {

// Used for AND, OR, XOR, IF and IFF; of these, the CNF+ conversion walk accepts only AND and OR.
BooleanExpression binary(BinaryOperation::Type type, const BooleanExpression& lhs,
                         const BooleanExpression& rhs) {
    return BinaryOperation::create(type, lhs, rhs);
}

BooleanExpression comparison(PseudoBooleanOperation::Type type, const IntegerExpression& lhs,
                             const IntegerExpression& rhs) {
    // The operands stay integer expressions; nothing is evaluated or linearised here.
    return PseudoBooleanOperation::create(type, lhs, rhs);
}

}  // namespace

BooleanExpression Not(const BooleanExpression& operand) {
    return UnaryOperation::create(UnaryOperation::Type::NOT, operand);
}
BooleanExpression And(const BooleanExpression& lhs, const BooleanExpression& rhs) {
    return binary(BinaryOperation::Type::AND, lhs, rhs);
}
BooleanExpression Or(const BooleanExpression& lhs, const BooleanExpression& rhs) {
    return binary(BinaryOperation::Type::OR, lhs, rhs);
}
BooleanExpression Xor(const BooleanExpression& lhs, const BooleanExpression& rhs) {
    return binary(BinaryOperation::Type::XOR, lhs, rhs);
}
BooleanExpression If(const BooleanExpression& lhs, const BooleanExpression& rhs) {
    return binary(BinaryOperation::Type::IF, lhs, rhs);
}
BooleanExpression Iff(const BooleanExpression& lhs, const BooleanExpression& rhs) {
    return binary(BinaryOperation::Type::IFF, lhs, rhs);
}

IntegerExpression Minus(const IntegerExpression& operand) {
    // Constant folding accepts no unary integer type other than MINUS.
    return UnaryIntegerOperation::create(UnaryIntegerOperation::Type::MINUS, operand);
}
IntegerExpression Add(const IntegerExpression& lhs, const IntegerExpression& rhs) {
    return BinaryIntegerOperation::create(BinaryIntegerOperation::Type::ADD, lhs, rhs);
}
IntegerExpression Multiply(const IntegerExpression& lhs, const IntegerExpression& rhs) {
    // Folding computes a product only when both operands have a constant value.
    return BinaryIntegerOperation::create(BinaryIntegerOperation::Type::MULTIPLY, lhs, rhs);
}

BooleanExpression LessThan(const IntegerExpression& lhs, const IntegerExpression& rhs) {
    return comparison(PseudoBooleanOperation::Type::LESS_THAN, lhs, rhs);
}
BooleanExpression LessOrEqual(const IntegerExpression& lhs, const IntegerExpression& rhs) {
    return comparison(PseudoBooleanOperation::Type::LESS_OR_EQUAL, lhs, rhs);
}
BooleanExpression Equal(const IntegerExpression& lhs, const IntegerExpression& rhs) {
    // Before encoding, splitEquality turns such a node into LessOrEqual and GreaterOrEqual over
    // the same operands.
    return comparison(PseudoBooleanOperation::Type::EQUAL, lhs, rhs);
}
BooleanExpression GreaterOrEqual(const IntegerExpression& lhs, const IntegerExpression& rhs) {
    return comparison(PseudoBooleanOperation::Type::GREATER_OR_EQUAL, lhs, rhs);
}
BooleanExpression GreaterThan(const IntegerExpression& lhs, const IntegerExpression& rhs) {
    return comparison(PseudoBooleanOperation::Type::GREATER_THAN, lhs, rhs);
}
