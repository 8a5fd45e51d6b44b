/*
 * Implements the byte-by-byte match: feed() runs each byte through accept() until one is refused,
 * and the refusal sticks until reset(), so the rest of a line that failed, in this block or later
 * ones, is skipped.
 */
#include "core/files/header_matcher.hpp"

#include "core/files/dimacs_text.hpp"

namespace Korvanel::dimacs::detail {

HeaderMatcher::HeaderMatcher(std::string_view prefix, std::size_t count) : prefix_(prefix), count_(count) {}

void HeaderMatcher::reset() {
    prefixSeen_ = 0;
    current_ = 0;
    failed_ = false;
    for (std::string& number : numbers_) number.clear();
}

bool HeaderMatcher::accept(char c) {
    // The prefix is compared byte for byte; a mismatch counts the byte as seen, but failed_ then
    // stops further bytes.
    if (prefixSeen_ < prefix_.size()) return c == prefix_[prefixSeen_++];
    std::string& number = numbers_[current_];
    if (isDigit(c)) {
        if (number.size() == kMaxDigits) return false;
        number.push_back(c);
        return true;
    }
    if (number.empty()) return false;
    // A space ends a nonempty run and opens the next only while runs remain; two spaces in a row,
    // or a space after the last run, are refused.
    if (c == ' ' && current_ + 1 < count_) {
        ++current_;
        return true;
    }
    return false;
}

bool HeaderMatcher::feed(const char* begin, const char* end) {
    for (; begin != end && !failed_; ++begin) failed_ = !accept(*begin);
    return !failed_;
}

bool HeaderMatcher::matched() const noexcept {
    // The last run must be nonempty, so a line ending in its prefix or a space does not match.
    return !failed_ && prefixSeen_ == prefix_.size() && current_ + 1 == count_ &&
           !numbers_[current_].empty();
}

}  // namespace Korvanel::dimacs::detail
