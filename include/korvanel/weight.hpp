#pragma once

#include <cstdint>
#include <functional>
#include <variant>

namespace Korvanel {

// Weights with a special meaning; any of them makes a clause hard.
enum class SPECIAL_WEIGHTS : uint8_t { TOP_WEIGHT = 0 };

// The weight of a clause in a weighted container: a numeric soft weight
// (alternative 0) or a special weight (alternative 1). std::hash of the
// variant lets it key an unordered map.
using Weight = std::variant<uint64_t, SPECIAL_WEIGHTS>;

inline bool is_hard(const Weight& weight) noexcept { return weight.index() == 1; }

}  // namespace Korvanel
