/*
 * Builds comparison nodes only through create, so each one lives under a shared_ptr that
 * shared_from_this can join when the node is converted to a BooleanExpression.
 */
#include "expressions/pseudo_boolean_operation.hpp"

#include <utility>

#include "expressions/deferred_release.hpp"

PseudoBooleanOperation::PseudoBooleanOperation(Private, Type type_, IntegerExpression lhs_,
                                               IntegerExpression rhs_)
    : type(type_), lhs(std::move(lhs_)), rhs(std::move(rhs_)) {}

// The local DeferredRelease receives both operands and is destroyed at the end of this body,
// before the members lhs and rhs are.
PseudoBooleanOperation::~PseudoBooleanOperation() {
    expressions_detail::DeferredRelease release;
    release.defer(lhs);
    release.defer(rhs);
}

std::shared_ptr<const PseudoBooleanOperation> PseudoBooleanOperation::create(Type type,
                                                                             IntegerExpression lhs,
                                                                             IntegerExpression rhs) {
    return std::make_shared<const PseudoBooleanOperation>(Private{}, type, std::move(lhs),
                                                          std::move(rhs));
}

PseudoBooleanOperation::operator BooleanExpression() const {
    return BooleanExpression{shared_from_this()};
}
