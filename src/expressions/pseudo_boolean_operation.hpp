/*
 * Declares a comparison node between two integer expressions, built by create and used as a
 * BooleanExpression through its conversion operator.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "expressions/expression.hpp"

// A comparison of two integer expressions, lhs <op> rhs.
class PseudoBooleanOperation : public std::enable_shared_from_this<const PseudoBooleanOperation> {
    // Tag that only members can name, so the public constructor is reachable only through create
    // and make_shared.
    struct Private {
        explicit Private() = default;
    };

public:
    enum class Type : int32_t {
        LESS_THAN = 0,
        LESS_OR_EQUAL = 1,
        EQUAL = 2,
        GREATER_OR_EQUAL = 3,
        GREATER_THAN = 4
    };

    PseudoBooleanOperation(Private, Type type, IntegerExpression lhs, IntegerExpression rhs);
    PseudoBooleanOperation(const PseudoBooleanOperation&) = default;
    ~PseudoBooleanOperation();

    static std::shared_ptr<const PseudoBooleanOperation> create(Type type, IntegerExpression lhs,
                                                                IntegerExpression rhs);

    operator BooleanExpression() const;

    Type type;
    IntegerExpression lhs;
    IntegerExpression rhs;
};
