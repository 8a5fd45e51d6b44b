#pragma once

#include "expressions/nodes.hpp"

// Small structural predicates shared by the transformations.
namespace expressions_detail {

inline bool isBinary(const BooleanExpression& e, BinaryOperation::Type type) {
    return e.index() == 2 && std::get<2>(e)->type == type;
}
inline bool isAnd(const BooleanExpression& e) { return isBinary(e, BinaryOperation::Type::AND); }
inline bool isOr(const BooleanExpression& e) { return isBinary(e, BinaryOperation::Type::OR); }

// NOT over a variable.
inline bool isNegatedVariable(const BooleanExpression& e) {
    return e.index() == 1 && std::get<1>(e)->type == UnaryOperation::Type::NOT &&
           std::get<1>(e)->operand.index() == 0;
}

// A variable, a bool constant or a negation of a variable.
inline bool isPlainLiteral(const BooleanExpression& e) {
    return e.index() == 0 || e.index() == 4 || isNegatedVariable(e);
}

// The Boolean alternative of an integer item, or null.
inline const BooleanExpression* asBoolean(const IntegerExpression& i) {
    return std::get_if<BooleanExpression>(&i);
}

}  // namespace expressions_detail
