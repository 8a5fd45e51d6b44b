#include "parser/flat_tree.hpp"

#include <limits>
#include <stdexcept>

namespace parser {

FlatTree::Node FlatTree::variable(std::size_t offset, std::size_t length) {
    return add(Kind::VARIABLE, 0, names_.intern(offset, length), 0);
}

FlatTree::Node FlatTree::add(Kind kind, std::int32_t code, std::uint32_t a, std::uint32_t b) {
    auto const index = static_cast<std::uint32_t>(checkedIndex(items_.size()));
    items_.push_back({a, b, kind, static_cast<std::int8_t>(code)});
    return {index};
}

std::size_t FlatTree::checkedIndex(std::size_t size) {
    if (size >= std::numeric_limits<std::uint32_t>::max()) throw std::runtime_error("Expression text is too long");
    return size;
}

}  // namespace parser
