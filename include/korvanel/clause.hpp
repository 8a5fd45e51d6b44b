#pragma once

#include <cstdint>
#include <vector>

namespace Korvanel {

// A clause: DIMACS literals (variables from 1, negative = negated).
using Clause = std::vector<int64_t>;

}  // namespace Korvanel
