#pragma once

#include <vector>

#include "expressions/expression.hpp"

// Pops of the value stack shared by the transformation walks; an empty stack
// is a runtime error "Empty vector".
IntegerExpression popValue(std::vector<IntegerExpression>& values);

// As popValue, for a value that must be Boolean (std::bad_variant_access
// otherwise, after the value was removed).
BooleanExpression popBooleanValue(std::vector<IntegerExpression>& values);

// One entry of a transformation's work stack.
struct WalkEntry {
    IntegerExpression item;
    bool expanded;
};
