/*
 * Implements the shared DIMACS token rules. Errors are thrown as TextError so that readDimacs can
 * tell text faults from container or decoder faults. The file also computes the value of long
 * digit runs and parses and checks header counts.
 */
#include "core/files/dimacs_text.hpp"

#include <charconv>
#include <stdexcept>

namespace Korvanel::dimacs::detail {

void throwInvalidCharacter() { throw TextError<std::runtime_error>("Invalid character found"); }

void throwMissingFinalZero() {
    throw TextError<std::runtime_error>("The last clause is not terminated by 0");
}

// An overflow saturates to UINT64_MAX, which is above largestMagnitude for either sign, so
// toInteger reports it as an invalid character.
std::uint64_t longDigitValue(const char* begin, const char* end) noexcept {
    while (begin != end && *begin == '0') ++begin;
    std::uint64_t value = 0;
    for (; begin != end; ++begin) {
        if (__builtin_mul_overflow(value, std::uint64_t{10}, &value) ||
            __builtin_add_overflow(value, static_cast<std::uint64_t>(*begin - '0'), &value)) {
            return std::numeric_limits<std::uint64_t>::max();
        }
    }
    return value;
}

void checkHeaderCount(const char* what, std::uint64_t header, std::uint64_t read) {
    if (header != read) {
        throw TextError<std::runtime_error>(std::string("Mismatch between the ") + what +
                                 " in the header and the ones read (" + std::to_string(header) +
                                 " vs " + std::to_string(read) + ")");
    }
}

std::uint64_t headerCount(std::string_view digits) {
    std::uint64_t count = 0;
    // from_chars takes no sign and needs at least one digit. A count above 2^64 - 1 becomes
    // std::out_of_range "stoull"; a leftover byte is an invalid character.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error == std::errc::result_out_of_range) throw TextError<std::out_of_range>("stoull");
    if (error != std::errc() || end != digits.data() + digits.size()) throwInvalidCharacter();
    return count;
}

}  // namespace Korvanel::dimacs::detail
