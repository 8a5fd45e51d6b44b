#pragma once

// Token rules shared by the DIMACS readers. A line ends at '\n' (the text
// reaches these rules with every '\r' already made a '\n': see TextBlocks).
// Integers follow the rules of formatted stream extraction: blanks (space,
// \t, \v, \f) are skipped, an optional sign, then decimal digits; the token
// ends at the first non-digit. A token that is not an integer or does not fit
// in 64 bits is "Invalid character found".

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace Korvanel::dimacs::detail {

// Marks an error found in the text itself, as opposed to one of the
// container or of the bytes under the text.
struct TextFault {};

// An error of the text, thrown as the standard error `Base`.
template <typename Base>
class TextError final : public Base, public TextFault {
public:
    using Base::Base;
};

[[noreturn]] void throwInvalidCharacter();
[[noreturn]] void throwMissingFinalZero();

inline bool isDigit(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }

// Whitespace of the "C" locale other than the line ends.
inline bool isBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

inline const char* skipBlanks(const char* p) noexcept {
    while (isBlank(*p)) ++p;
    return p;
}

// Value of a digit run longer than 18 digits; UINT64_MAX when it overflows.
std::uint64_t longDigitValue(const char* begin, const char* end) noexcept;

// The run of text always has at least this many readable bytes after its
// end, so digits can be read eight at a time.
constexpr std::size_t kReadAhead = 16;

// Value of eight digit values (0-9), one per byte, the first in the lowest byte.
inline std::uint64_t eightDigits(std::uint64_t digits) noexcept {
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFull;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFull;
    return (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFull;
}

// Reads the digit run at p (possibly empty) into `magnitude`, eight bytes at
// a time; returns its end. The value is exact for runs of up to 19 digits.
inline const char* scanDigits(const char* p, std::uint64_t& magnitude) noexcept {
    static constexpr std::uint64_t kPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    std::uint64_t value = 0;
    for (;;) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, sizeof chunk);
        const std::uint64_t digits = chunk ^ 0x3030303030303030ull;
        // High bit set in every byte that is not a digit; exact up to the first one.
        const std::uint64_t stops = ((digits + 0x7676767676767676ull) | digits) & 0x8080808080808080ull;
        if (stops == 0) {
            value = value * 100000000 + eightDigits(digits);
            p += 8;
            continue;
        }
        const unsigned length = static_cast<unsigned>(__builtin_ctzll(stops)) >> 3;
        if (length > 0) {
            value = value * kPowers[length] + eightDigits(digits << (64 - 8 * length));
            p += length;
        }
        magnitude = value;
        return p;
    }
}

// The largest magnitude an integer takes with the given sign.
constexpr std::uint64_t largestMagnitude(bool negative) noexcept {
    return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
}

// The integer with this sign and magnitude; "Invalid character found" when it
// does not fit in 64 bits.
inline std::int64_t toInteger(bool negative, std::uint64_t magnitude) {
    if (magnitude > largestMagnitude(negative)) throwInvalidCharacter();
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// |literal| as an unsigned number (2^63 for the most negative literal).
inline std::uint64_t magnitude(std::int64_t literal) noexcept {
    const auto bits = static_cast<std::uint64_t>(literal);
    return literal < 0 ? 0 - bits : bits;
}

// Throws "Mismatch between the <what> in the header and the ones read (h vs r)".
void checkHeaderCount(const char* what, std::uint64_t header, std::uint64_t read);

// A header count: unsigned 64-bit; beyond that the standard out-of-range
// error "stoull".
std::uint64_t headerCount(std::string_view digits);

}  // namespace Korvanel::dimacs::detail
