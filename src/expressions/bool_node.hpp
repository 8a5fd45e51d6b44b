#pragma once

#include <memory>
#include <string>

#include "expressions/expression.hpp"

// A Boolean variable, identified by its name.
class Bool : public std::enable_shared_from_this<const Bool> {
    struct Private {
        explicit Private() = default;
    };

public:
    Bool(Private, std::string name);
    // Moving copies: a node's fields never change.
    Bool(const Bool&) = default;

    static std::shared_ptr<const Bool> create(std::string name);

    operator BooleanExpression() const;

    std::string name;
};
