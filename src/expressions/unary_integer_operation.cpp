/*
 * Defines the arithmetic negation node, created only under shared_ptr ownership and converted into
 * an IntegerExpression that shares that ownership.
 */
#include "expressions/unary_integer_operation.hpp"

#include <utility>

#include "expressions/deferred_release.hpp"

UnaryIntegerOperation::UnaryIntegerOperation(Private, Type type_, IntegerExpression operand_)
    : type(type_), operand(std::move(operand_)) {}

UnaryIntegerOperation::~UnaryIntegerOperation() {
    expressions_detail::DeferredRelease release;
    release.defer(operand);
}

std::shared_ptr<const UnaryIntegerOperation> UnaryIntegerOperation::create(Type type,
                                                                           IntegerExpression operand) {
    return std::make_shared<const UnaryIntegerOperation>(Private{}, type, std::move(operand));
}

// shared_from_this needs an owning shared_ptr, which create provides through make_shared.
UnaryIntegerOperation::operator IntegerExpression() const {
    return IntegerExpression{shared_from_this()};
}
