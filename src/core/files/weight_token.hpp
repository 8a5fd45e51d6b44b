#pragma once

#include "korvanel/weight.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvanel::dimacs::detail {

// The token that starts a WCNF clause, read as its bytes arrive (it may run
// across blocks). Keeps only what its weight needs: whether it equals the
// top text, the value of its leading digits, and its first bytes for a
// message.
class WeightToken {
public:
    // The weight of a whole token at once, by the rules of value().
    static Weight evaluate(const char* begin, const char* end, const std::string& top, bool strict);

    // `top` (the text that marks a hard clause, compared as it is when the
    // token is read) must outlive the token.
    explicit WeightToken(const std::string& top) noexcept : top_(top) {}

    // Starts the next token.
    void reset();
    void feed(const char* begin, const char* end);

    // TOP_WEIGHT when the token equals the top text. Otherwise a soft weight:
    // strictly only plain decimal digits; leniently as std::stoull converts
    // (leading digits after an optional sign, the rest ignored, a minus sign
    // negating modulo 2^64). Throws std::invalid_argument "Invalid weight " +
    // token, or std::out_of_range "stoull" beyond 64 bits.
    Weight value(bool strict) const;

private:
    static constexpr std::size_t kShownBytes = 256;
    enum class Stage { Start, AfterSign, Digits, Rest };

    void take(char c);

    const std::string& top_;
    std::string shown_;  // the token's first kShownBytes bytes; longer ones are shown cut, with "..."
    std::size_t length_ = 0;
    bool equalsTop_ = true;
    bool digitsOnly_ = true;
    bool anyDigit_ = false;  // the leading run (after a sign) has digits
    Stage stage_ = Stage::Start;
    bool negative_ = false;
    bool overflow_ = false;
    std::uint64_t value_ = 0;  // of the leading digits
};

}  // namespace Korvanel::dimacs::detail
