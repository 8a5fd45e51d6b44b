#include "parser/nesting_limit.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "parser/ascii_space.hpp"

namespace parser {

namespace {

[[noreturn]] void refuseNesting() {
    throw std::runtime_error("Expression is nested too deeply (more than " + std::to_string(kMaxNestingDepth) +
                             " levels of parentheses, '~' or unary '-')");
}

// The bytes that open or close a level: "(", ")", "~" and "-".
constexpr std::array<bool, 256> levelBytes() {
    std::array<bool, 256> bytes{};
    for (unsigned char const c : {'(', ')', '~', '-'}) bytes[c] = true;
    return bytes;
}
constexpr std::array<bool, 256> kLevelBytes = levelBytes();

}  // namespace

void checkNestingDepth(std::string_view text) {
    // depth of the innermost open parenthesis, and of those around it
    std::vector<std::size_t> enclosing;
    std::size_t base = 0;
    // prefix operators read since the last operand or parenthesis
    std::size_t prefixes = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (!kLevelBytes[static_cast<unsigned char>(c)]) {
            if (prefixes != 0 && !isAsciiSpace(c)) prefixes = 0;
            continue;
        }
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '>') {
            // the arrow of "->" or "<->", not a minus
            prefixes = 0;
            ++i;
        } else if (c == '~' || c == '-') {
            ++prefixes;
            if (base + prefixes > kMaxNestingDepth) refuseNesting();
        } else if (c == '(') {
            enclosing.push_back(base);
            base += prefixes + 1;
            prefixes = 0;
            if (base > kMaxNestingDepth) refuseNesting();
        } else if (c == ')') {
            if (!enclosing.empty()) {
                base = enclosing.back();
                enclosing.pop_back();
            }
            prefixes = 0;
        }
    }
}

}  // namespace parser
