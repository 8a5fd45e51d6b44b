#include "parser/flat_tree.hpp"

namespace parser {

FlatTree::Node FlatTree::variable(std::size_t offset, std::size_t length) {
    return add(Kind::VARIABLE, 0, names_.intern(offset, length), 0);
}

FlatTree::Node FlatTree::add(Kind kind, std::int32_t code, std::uint32_t a, std::uint32_t b) {
    items_.push_back({a, b, kind, static_cast<std::int8_t>(code)});
    return {static_cast<std::uint32_t>(items_.size() - 1)};
}

}  // namespace parser
