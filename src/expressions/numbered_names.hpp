#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace expressions_detail {

// Names "aux_<n>", n in decimal as std::to_string writes it: the pool and
// the encodings keep such a name as its number n (below 2^63), not as text.
std::optional<uint64_t> numberOfNumberedName(std::string_view name);
// The same for any 64-bit n.
std::optional<uint64_t> anyNumberOfNumberedName(std::string_view name);
std::string numberedName(uint64_t number);

constexpr uint64_t kNumberedNameLimit = uint64_t{1} << 63;

}  // namespace expressions_detail
