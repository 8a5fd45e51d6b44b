#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Korvanel {

// A pseudo-Boolean constraint: sum of weights[i] * lits[i] compared with
// bound. Absent weights mean every weight is 1. Nothing is validated.
struct PbConstraint {
    enum class OP : uint32_t { LT = 0, LTE = 1, GT = 2, GTE = 3, EQ = 4 };

    std::vector<int64_t> lits;
    std::optional<std::vector<int64_t>> weights;
    OP op = OP::LTE;
    int32_t bound = 0;

    PbConstraint() = default;
    PbConstraint(std::vector<int64_t> lits_, OP op_, int32_t bound_)
        : lits(std::move(lits_)), op(op_), bound(bound_) {}
    PbConstraint(std::vector<int64_t> lits_, std::vector<int64_t> weights_, OP op_, int32_t bound_)
        : lits(std::move(lits_)), weights(std::move(weights_)), op(op_), bound(bound_) {}
};

}  // namespace Korvanel
