#pragma once

#include <cstdint>

namespace Korvanel::detail {

// |lit| as an unsigned number; INT64_MIN has magnitude 2^63.
inline uint64_t magnitude(int64_t lit) noexcept {
    return lit < 0 ? uint64_t{0} - static_cast<uint64_t>(lit) : static_cast<uint64_t>(lit);
}

}  // namespace Korvanel::detail
