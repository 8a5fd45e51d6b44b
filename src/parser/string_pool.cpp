#include "parser/string_pool.hpp"

namespace parser::ast {

std::string_view StringPool::intern(std::string_view text) {
    // emplace either stores the new string or leaves the set unchanged
    return *strings.emplace(text).first;
}

}  // namespace parser::ast
