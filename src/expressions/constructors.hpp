/*
 * Declares one builder for each Boolean, integer and comparison operation type.
 */
#pragma once

#include "expressions/expression.hpp"

// Node builders: they check nothing and simplify nothing.

BooleanExpression Not(const BooleanExpression& operand);
// And and Or are the only binary operations the CNF+ conversion accepts; it throws on Xor, If and
// Iff nodes.
BooleanExpression And(const BooleanExpression& lhs, const BooleanExpression& rhs);
BooleanExpression Or(const BooleanExpression& lhs, const BooleanExpression& rhs);
BooleanExpression Xor(const BooleanExpression& lhs, const BooleanExpression& rhs);
BooleanExpression If(const BooleanExpression& lhs, const BooleanExpression& rhs);
BooleanExpression Iff(const BooleanExpression& lhs, const BooleanExpression& rhs);

IntegerExpression Minus(const IntegerExpression& operand);
IntegerExpression Add(const IntegerExpression& lhs, const IntegerExpression& rhs);
IntegerExpression Multiply(const IntegerExpression& lhs, const IntegerExpression& rhs);

// The comparisons take integer operands and return a BooleanExpression, which is how integer
// arithmetic enters a Boolean formula.
BooleanExpression LessThan(const IntegerExpression& lhs, const IntegerExpression& rhs);
BooleanExpression LessOrEqual(const IntegerExpression& lhs, const IntegerExpression& rhs);
BooleanExpression Equal(const IntegerExpression& lhs, const IntegerExpression& rhs);
BooleanExpression GreaterOrEqual(const IntegerExpression& lhs, const IntegerExpression& rhs);
BooleanExpression GreaterThan(const IntegerExpression& lhs, const IntegerExpression& rhs);
