/*
 * Parses and builds names of the form aux_<n>, accepting only the spelling that std::to_string
 * produces.
 */
#include "expressions/numbered_names.hpp"

#include <limits>

namespace expressions_detail {

namespace {
constexpr std::string_view kPrefix = "aux_";
}

std::optional<uint64_t> anyNumberOfNumberedName(std::string_view name) {
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::string_view digits = name.substr(kPrefix.size());
    // Leading zeros are rejected so that each number has one name: aux_07 fails but aux_0 gives 0.
    // More than 20 digits cannot fit in 64 bits.
    if (digits.size() > 20 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        // number * 10 + digit stays within the maximum exactly when number <= (max - digit) / 10.
        if (number > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    return number;
}

std::optional<uint64_t> numberOfNumberedName(std::string_view name) {
    std::optional<uint64_t> number = anyNumberOfNumberedName(name);
    if (number && *number >= kNumberedNameLimit) return std::nullopt;
    return number;
}

std::string numberedName(uint64_t number) { return std::string(kPrefix) + std::to_string(number); }

}  // namespace expressions_detail
