#pragma once

#include <cstdint>
#include <limits>

namespace PBEnc {

// Sums, offsets and shifted bounds of a constraint: fewer than 2^31 terms of
// 64-bit weights and a 64-bit bound never leave a signed 128-bit integer.
__extension__ typedef __int128 WideInt;

constexpr WideInt kInt64Max = std::numeric_limits<int64_t>::max();
constexpr WideInt kInt64Min = std::numeric_limits<int64_t>::min();

// The value held at the 64-bit limits.
inline int64_t clampToInt64(WideInt value) {
    if (value > kInt64Max) return std::numeric_limits<int64_t>::max();
    if (value < kInt64Min) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace PBEnc
