#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace parser::ast {

// The distinct variable names of one parse. Elements of the node-based set
// never move, so views of them stay valid while the pool lives.
struct StringPool {
    std::unordered_set<std::string> strings;

    // Stores `text` unless an equal string is already there; returns a view
    // of the stored string.
    std::string_view intern(std::string_view text);
};

}  // namespace parser::ast
