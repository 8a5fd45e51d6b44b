/*
 * Builds BinaryOperation nodes only through create, so each lives in a shared_ptr, and the
 * conversion to BooleanExpression shares that ownership.
 */
#include "expressions/binary_operation.hpp"

#include <utility>

#include "expressions/deferred_release.hpp"

BinaryOperation::BinaryOperation(Private, Type type_, BooleanExpression lhs_, BooleanExpression rhs_)
    : type(type_), lhs(std::move(lhs_)), rhs(std::move(rhs_)) {}

BinaryOperation::~BinaryOperation() {
    // Both operands go to a DeferredRelease local to this body, so it is finished with them before
    // the member destructors run after the body.
    expressions_detail::DeferredRelease release;
    release.defer(lhs);
    release.defer(rhs);
}

std::shared_ptr<const BinaryOperation> BinaryOperation::create(Type type, BooleanExpression lhs,
                                                               BooleanExpression rhs) {
    return std::make_shared<const BinaryOperation>(Private{}, type, std::move(lhs), std::move(rhs));
}

BinaryOperation::operator BooleanExpression() const { return BooleanExpression{shared_from_this()}; }
