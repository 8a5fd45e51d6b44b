#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Korvanel::dimacs::detail {

// Matches a header line as its bytes arrive, possibly over several blocks:
// `prefix`, then `count` runs of decimal digits separated by single spaces,
// then nothing. It keeps the digit runs and stops looking at a line as soon
// as the line can no longer match. A run longer than kMaxDigits (leading
// zeros included) does not match, so that memory stays bounded.
class HeaderMatcher {
public:
    static constexpr std::size_t kMaxNumbers = 3;
    static constexpr std::size_t kMaxDigits = 4096;

    HeaderMatcher(std::string_view prefix, std::size_t count);

    // Starts a new line.
    void reset();
    // The next bytes of the line; false once the line cannot match.
    bool feed(const char* begin, const char* end);
    // At the line's end: whether the whole line matched.
    bool matched() const noexcept;
    // Digit run `i` of a matched line.
    const std::string& number(std::size_t i) const noexcept { return numbers_[i]; }

private:
    bool accept(char c);

    std::string_view prefix_;
    std::size_t count_;
    std::size_t prefixSeen_ = 0;
    std::size_t current_ = 0;  // the digit run being read
    bool failed_ = false;
    std::string numbers_[kMaxNumbers];
};

}  // namespace Korvanel::dimacs::detail
