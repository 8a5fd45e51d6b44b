/*
 * Declares the integer node that joins a MULTIPLY or ADD tag with two IntegerExpression operands,
 * made through create and reached through pointers to const.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "expressions/expression.hpp"

// A sum or product of two integer expressions.
class BinaryIntegerOperation : public std::enable_shared_from_this<const BinaryIntegerOperation> {
    // Only members can name this tag, and its explicit constructor stops a bare {} from making
    // one, so outside code has to use create.
    struct Private {
        explicit Private() = default;
    };

public:
    enum class Type : int32_t { MULTIPLY = 0, ADD = 1 };

    BinaryIntegerOperation(Private, Type type, IntegerExpression lhs, IntegerExpression rhs);
    BinaryIntegerOperation(const BinaryIntegerOperation&) = default;
    ~BinaryIntegerOperation();

    static std::shared_ptr<const BinaryIntegerOperation> create(Type type, IntegerExpression lhs,
                                                                IntegerExpression rhs);

    // Uses shared_from_this, so the node must be owned by a shared_ptr; a stand-alone copy made by
    // the copy constructor is not, and std::bad_weak_ptr would be thrown.
    operator IntegerExpression() const;

    Type type;
    IntegerExpression lhs;
    IntegerExpression rhs;
};
