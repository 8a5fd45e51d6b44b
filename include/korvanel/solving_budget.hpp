#pragma once

#include <cstdint>
#include <optional>

namespace Korvanel {

// The limits of one solve call; an unset field means no limit. Only the solver
// interprets them.
struct SolvingBudget {
    std::optional<int32_t> num_conflicts;
    std::optional<int32_t> num_propagations;
    std::optional<int32_t> cpu_time_seconds;
};

}  // namespace Korvanel
