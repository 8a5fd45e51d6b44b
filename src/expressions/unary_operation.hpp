/*
 * Declares the Boolean negation node with one operand, made by create and converted into a
 * BooleanExpression.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "expressions/expression.hpp"

// A Boolean negation.
class UnaryOperation : public std::enable_shared_from_this<const UnaryOperation> {
    struct Private {
        explicit Private() = default;
    };

public:
    // NOT is the only type; toString fails on any other value.
    enum class Type : int32_t { NOT = 0 };

    UnaryOperation(Private, Type type, BooleanExpression operand);
    UnaryOperation(const UnaryOperation&) = default;
    ~UnaryOperation();

    static std::shared_ptr<const UnaryOperation> create(Type type, BooleanExpression operand);

    operator BooleanExpression() const;

    Type type;
    BooleanExpression operand;
};
