/*
 * Declares the negation node of integer expressions, whose private tag limits construction to
 * create.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "expressions/expression.hpp"

// An arithmetic negation.
class UnaryIntegerOperation : public std::enable_shared_from_this<const UnaryIntegerOperation> {
    struct Private {
        explicit Private() = default;
    };

public:
    // MINUS is the only type; toString fails on any other value.
    enum class Type : int32_t { MINUS = 0 };

    UnaryIntegerOperation(Private, Type type, IntegerExpression operand);
    UnaryIntegerOperation(const UnaryIntegerOperation&) = default;
    ~UnaryIntegerOperation();

    static std::shared_ptr<const UnaryIntegerOperation> create(Type type, IntegerExpression operand);

    operator IntegerExpression() const;

    Type type;
    IntegerExpression operand;
};
