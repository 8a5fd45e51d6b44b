#include "core/files/weight_token.hpp"

#include "core/files/dimacs_text.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Korvanel::dimacs::detail {

Weight WeightToken::evaluate(const char* begin, const char* end, const std::string& top, bool strict) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (size == top.size() && std::memcmp(begin, top.data(), size) == 0) {
        return Weight(SPECIAL_WEIGHTS::TOP_WEIGHT);
    }
    // Plain digits that cannot overflow: the common case.
    if (size > 0 && size <= 19) {
        std::uint64_t value = 0;
        const char* p = begin;
        while (p != end && isDigit(*p)) value = value * 10 + static_cast<std::uint64_t>(*p++ - '0');
        if (p == end) return Weight(std::in_place_index<0>, value);
    }
    WeightToken token(top);
    token.feed(begin, end);
    return token.value(strict);
}

void WeightToken::reset() {
    shown_.clear();
    length_ = 0;
    equalsTop_ = true;
    digitsOnly_ = true;
    anyDigit_ = false;
    stage_ = Stage::Start;
    negative_ = false;
    overflow_ = false;
    value_ = 0;
}

void WeightToken::take(char c) {
    const bool digit = isDigit(c);
    digitsOnly_ = digitsOnly_ && digit;
    switch (stage_) {
        case Stage::Start:
            if (c == '-' || c == '+') {
                negative_ = c == '-';
                stage_ = Stage::AfterSign;
                return;
            }
            [[fallthrough]];
        case Stage::AfterSign:
        case Stage::Digits:
            if (!digit) {
                stage_ = Stage::Rest;
                return;
            }
            stage_ = Stage::Digits;
            anyDigit_ = true;
            overflow_ = overflow_ || __builtin_mul_overflow(value_, std::uint64_t{10}, &value_) ||
                        __builtin_add_overflow(value_, static_cast<std::uint64_t>(c - '0'), &value_);
            return;
        case Stage::Rest:
            return;
    }
}

void WeightToken::feed(const char* begin, const char* end) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (shown_.size() < kShownBytes) shown_.append(begin, std::min(size, kShownBytes - shown_.size()));
    equalsTop_ = equalsTop_ && length_ + size <= top_.size() &&
                 std::memcmp(top_.data() + length_, begin, size) == 0;
    length_ += size;
    for (; begin != end; ++begin) take(*begin);
}

Weight WeightToken::value(bool strict) const {
    if (equalsTop_ && length_ == top_.size()) return Weight(SPECIAL_WEIGHTS::TOP_WEIGHT);
    const bool converts = strict ? digitsOnly_ && length_ > 0 : anyDigit_;
    if (!converts) {
        throw std::invalid_argument("Invalid weight " + shown_ + (length_ > shown_.size() ? "..." : ""));
    }
    if (overflow_) throw std::out_of_range("stoull");
    return Weight(std::in_place_index<0>, negative_ ? 0 - value_ : value_);
}

}  // namespace Korvanel::dimacs::detail
