#pragma once

#include "korvanel/weight.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvanel::dimacs::detail {

// The token that starts a WCNF clause, read as its bytes arrive (it may run
// across blocks). Keeps only what its weight needs: whether it equals the
// top text, the value of its digits, whether it stopped being a weight, and
// its first bytes for a message.
//
// A weight is the top text, or else a soft weight: plain decimal digits whose
// value fits in 64 bits; leniently a leading '+' is taken too. Nothing else is
// read as a weight, so a weight is never cut or wrapped.
class WeightToken {
public:
    // The weight of a whole token at once, by the rules of value().
    static Weight evaluate(const char* begin, const char* end, const std::string& top, bool strict);

    // `top` (the text that marks a hard clause, compared as it is when the
    // token is read) must outlive the token.
    WeightToken(const std::string& top, bool strict) noexcept : top_(top), strict_(strict) {}

    // Starts the next token.
    void reset();

    // Takes the next bytes of the token. Throws the error that value() gives
    // for the bytes taken so far as soon as they hold a fault, number more
    // than kShownBytes and no longer begin the top text, so an endless token
    // is never read to its end.
    void feed(const char* begin, const char* end);

    // TOP_WEIGHT when the token equals the top text, else its soft weight.
    // Throws std::invalid_argument "Invalid weight " + token when it is no
    // weight, or std::out_of_range "stoull" when it is a weight's digits
    // beyond 64 bits. A token longer than the 256 bytes (kShownBytes) that
    // its message shows is judged by its first 257 bytes when these already
    // hold a fault, as feed() throws there: 257 digits then a letter are
    // "stoull", 256 digits then a letter an invalid weight.
    Weight value() const;

private:
    static constexpr std::size_t kShownBytes = 256;
    enum class Stage { Start, Digits, Rest };
    enum class Fault { None, NotAWeight, TooLarge };

    void take(char c);
    // A byte that no weight holds outweighs digits beyond 64 bits.
    void note(Fault fault) {
        if (fault_ == Fault::None || fault == Fault::NotAWeight) fault_ = fault;
    }
    [[noreturn]] void fail() const;

    const std::string& top_;
    bool strict_;
    std::string shown_;  // the token's first kShownBytes bytes; longer ones are shown cut, with "..."
    std::size_t length_ = 0;
    bool equalsTop_ = true;  // the bytes so far begin the top text
    bool anyDigit_ = false;
    Stage stage_ = Stage::Start;
    Fault fault_ = Fault::None;
    std::uint64_t value_ = 0;  // of the digits
};

}  // namespace Korvanel::dimacs::detail
