/*
 * Defines the Boolean negation node; create is the only route to construction, and the conversion
 * to BooleanExpression shares the node's existing ownership.
 */
#include "expressions/unary_operation.hpp"

#include <utility>

#include "expressions/deferred_release.hpp"

UnaryOperation::UnaryOperation(Private, Type type_, BooleanExpression operand_)
    : type(type_), operand(std::move(operand_)) {}

// The operand goes to a DeferredRelease that is destroyed before the member itself.
UnaryOperation::~UnaryOperation() {
    expressions_detail::DeferredRelease release;
    release.defer(operand);
}

std::shared_ptr<const UnaryOperation> UnaryOperation::create(Type type, BooleanExpression operand) {
    return std::make_shared<const UnaryOperation>(Private{}, type, std::move(operand));
}

UnaryOperation::operator BooleanExpression() const { return BooleanExpression{shared_from_this()}; }
