#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The expression grammar read the plain way, as the yardstick of the parser:
// a table of every rule as the grammar defines it, each ordered choice trying
// its alternatives in turn, with no shortcut. A reading is the end of the
// match and the syntax tree as printTree writes it. For short texts only.
struct ReferenceReading {
    std::size_t end;
    std::string tree;
};

std::optional<ReferenceReading> referenceExpression(std::string_view text);
std::optional<ReferenceReading> referenceIntExpression(std::string_view text);
