/*
 * Declares the Boolean connective node, which holds one of five connective tags and two
 * BooleanExpression operands. It is made only by create and reached through pointers to const.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "expressions/expression.hpp"

// A binary Boolean connective.
class BinaryOperation : public std::enable_shared_from_this<const BinaryOperation> {
    // A tag that only members can construct, which makes create the single way to build a node.
    struct Private {
        explicit Private() = default;
    };

public:
    // IF is the implication from lhs to rhs, IFF the equivalence.
    enum class Type : int32_t { AND = 0, OR = 1, XOR = 2, IF = 3, IFF = 4 };

    BinaryOperation(Private, Type type, BooleanExpression lhs, BooleanExpression rhs);
    BinaryOperation(const BinaryOperation&) = default;
    ~BinaryOperation();

    static std::shared_ptr<const BinaryOperation> create(Type type, BooleanExpression lhs,
                                                         BooleanExpression rhs);

    // Relies on shared_from_this, so it is valid only on a node that create made, not on a copy.
    operator BooleanExpression() const;

    Type type;
    BooleanExpression lhs;
    BooleanExpression rhs;
};
