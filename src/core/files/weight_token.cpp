#include "core/files/weight_token.hpp"

#include "core/files/dimacs_text.hpp"

#include <stdexcept>

namespace Korvanel::dimacs::detail {

void WeightToken::reset(const std::string& top) {
    top_ = &top;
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
    if (shown_.size() < kShownBytes) shown_.push_back(c);
    equalsTop_ = equalsTop_ && length_ < top_->size() && (*top_)[length_] == c;
    ++length_;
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
    for (; begin != end; ++begin) take(*begin);
}

Weight WeightToken::value(bool strict) const {
    if (equalsTop_ && length_ == top_->size()) return Weight(SPECIAL_WEIGHTS::TOP_WEIGHT);
    const bool converts = strict ? digitsOnly_ && length_ > 0 : anyDigit_;
    if (!converts) {
        throw std::invalid_argument("Invalid weight " + shown_ + (length_ > shown_.size() ? "..." : ""));
    }
    if (overflow_) throw std::out_of_range("stoull");
    return Weight(std::in_place_index<0>, negative_ ? 0 - value_ : value_);
}

}  // namespace Korvanel::dimacs::detail
