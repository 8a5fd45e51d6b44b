/*
 * Builds and tears down BinaryIntegerOperation nodes. create is the only way to make one, so every
 * node lives in a shared_ptr, and the conversion to IntegerExpression shares that ownership
 * instead of copying the node.
 */
#include "expressions/binary_integer_operation.hpp"

#include <utility>

#include "expressions/deferred_release.hpp"

BinaryIntegerOperation::BinaryIntegerOperation(Private, Type type_, IntegerExpression lhs_,
                                               IntegerExpression rhs_)
    : type(type_), lhs(std::move(lhs_)), rhs(std::move(rhs_)) {}

BinaryIntegerOperation::~BinaryIntegerOperation() {
    // The operands go to a DeferredRelease local to this body, so it is done with them before the
    // lhs and rhs members are destroyed after the body ends.
    expressions_detail::DeferredRelease release;
    release.defer(lhs);
    release.defer(rhs);
}

std::shared_ptr<const BinaryIntegerOperation> BinaryIntegerOperation::create(Type type,
                                                                             IntegerExpression lhs,
                                                                             IntegerExpression rhs) {
    return std::make_shared<const BinaryIntegerOperation>(Private{}, type, std::move(lhs),
                                                          std::move(rhs));
}

BinaryIntegerOperation::operator IntegerExpression() const {
    return IntegerExpression{shared_from_this()};
}
