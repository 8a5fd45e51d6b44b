#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "expressions/expression.hpp"

// sum over terms of coefficient * (literal ? 1 : 0) <= bound.
// Coefficients and bound are signed 64-bit, so that no constant wraps.
struct LinearForm {
    std::vector<std::pair<int64_t, BooleanExpression>> terms;
    int64_t bound = 0;
};

// The linear form of a comparison other than EQUAL. Terms come out from
// right to left through the written sums; negative coefficients are moved
// onto the negated literal. Overflow of 64 bits is a runtime error.
LinearForm linearizePseudoBooleanOperation(
    const std::shared_ptr<const PseudoBooleanOperation>& comparison);
