#pragma once

#include <cstddef>
#include <string_view>

namespace parser {

// Deepest nesting accepted: the grammar and the tree conversions recurse once
// per parenthesis (the syntax-tree conversion also once per prefix operator),
// so deeper text is refused before either starts.
inline constexpr std::size_t kMaxNestingDepth = 1000;

// Throws std::runtime_error when `text` nests parentheses and prefix
// operators ('~', '-') deeper than kMaxNestingDepth. Counts conservatively
// from the bytes alone, in one pass.
void checkNestingDepth(std::string_view text);

}  // namespace parser
