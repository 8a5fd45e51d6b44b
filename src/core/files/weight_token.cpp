/*
 * Turns the token that starts a WCNF clause into a Weight. evaluate() takes a whole token at once
 * and skips the per-byte state for the common run of plain digits. Otherwise a WeightToken is fed
 * byte by byte: take() moves through the stages and records faults, and value() or fail() turn
 * that state into a weight or an exception. A reused token needs reset() before each new token.
 */
#include "core/files/weight_token.hpp"

#include "core/files/dimacs_text.hpp"

#include <cstring>
#include <stdexcept>

namespace Korvanel::dimacs::detail {

Weight WeightToken::evaluate(const char* begin, const char* end, const std::string& top, bool strict) {
    const auto size = static_cast<std::size_t>(end - begin);
    // The top text is matched first, so a top text made of digits still reads as TOP_WEIGHT.
    if (size == top.size() && std::memcmp(begin, top.data(), size) == 0) {
        return Weight(SPECIAL_WEIGHTS::TOP_WEIGHT);
    }
    // Plain digits that cannot overflow: the common case.
    if (size > 0 && size <= 19) {
        // With at most 19 digits the value stays below 10^19, which is under 2^64 (about 1.8e19),
        // so no overflow check is needed here.
        std::uint64_t value = 0;
        const char* p = begin;
        while (p != end && isDigit(*p)) value = value * 10 + static_cast<std::uint64_t>(*p++ - '0');
        // A '+', a stray byte or an empty token falls through to the byte-wise path, which applies
        // leniency and builds the error.
        if (p == end) return Weight(std::in_place_index<0>, value);
    }
    WeightToken token(top, strict);
    token.feed(begin, end);
    return token.value();
}

void WeightToken::reset() {
    shown_.clear();
    length_ = 0;
    equalsTop_ = true;
    anyDigit_ = false;
    stage_ = Stage::Start;
    fault_ = Fault::None;
    value_ = 0;
}

void WeightToken::take(char c) {
    if (stage_ == Stage::Start) {
        stage_ = Stage::Digits;
        // The skipped '+' sets no digit, so a lone "+" fails in value() for lack of digits.
        if (c == '+' && !strict_) return;
    }
    if (stage_ == Stage::Rest) return;
    if (!isDigit(c)) {
        note(Fault::NotAWeight);
        stage_ = Stage::Rest;
        return;
    }
    anyDigit_ = true;
    if (__builtin_mul_overflow(value_, std::uint64_t{10}, &value_) ||
        __builtin_add_overflow(value_, static_cast<std::uint64_t>(c - '0'), &value_)) {
        // value_ keeps wrapping after this, but the recorded fault makes value() throw instead of
        // returning it.
        note(Fault::TooLarge);
    }
}

void WeightToken::feed(const char* begin, const char* end) {
    for (; begin != end; ++begin) {
        const char c = *begin;
        if (shown_.size() < kShownBytes) shown_.push_back(c);
        // Once false this stays false, and the length check fails a token longer than top, e.g.
        // top "h" against "hh".
        equalsTop_ = equalsTop_ && length_ < top_.size() && top_[length_] == c;
        ++length_;
        take(c);
        // Past the top text, a fault is final once the bytes shown are in.
        if (fault_ != Fault::None && !equalsTop_ && length_ > kShownBytes) fail();
    }
}

void WeightToken::fail() const {
    if (fault_ == Fault::TooLarge) throw TextError<std::out_of_range>("stoull");
    // Control bytes are shown as \xNN: a NUL would end the message.
    std::string message = "Invalid weight ";
    for (const char c : shown_) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            message += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            message += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    if (length_ > shown_.size()) message += "...";
    throw TextError<std::invalid_argument>(message);
}

Weight WeightToken::value() const {
    if (equalsTop_ && length_ == top_.size()) return Weight(SPECIAL_WEIGHTS::TOP_WEIGHT);
    if (fault_ != Fault::None || !anyDigit_) fail();
    return Weight(std::in_place_index<0>, value_);
}

}  // namespace Korvanel::dimacs::detail
