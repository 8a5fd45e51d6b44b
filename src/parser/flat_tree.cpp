/*
 * Appends nodes to a FlatTree through add, which checks that the new index fits 32 bits and
 * returns it as the node. A literal keeps its value where it fits 32 bits unsigned, else the
 * offset and length of its digits in the text.
 */
#include "parser/flat_tree.hpp"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace parser {

FlatTree::Node FlatTree::variable(std::size_t offset, std::size_t length) {
    return add(Kind::VARIABLE, 0, names_.intern(offset, length), 0);
}

FlatTree::Node FlatTree::literal(std::size_t offset, std::size_t length, bool signed_by_minuses) {
    std::size_t first = offset;
    std::size_t const end = offset + length;
    while (first + 1 < end && text_[first] == '0') ++first;
    std::uint64_t value = 0;
    for (std::size_t i = first; i < end; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text_[i] - '0');
        // Checked after each digit, so the 64-bit value cannot overflow before the switch to
        // LONG_LITERAL.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return add(Kind::LONG_LITERAL, signed_by_minuses ? 1 : 0, static_cast<std::uint32_t>(first),
                       static_cast<std::uint32_t>(end - first));
    }
    return add(Kind::LITERAL, signed_by_minuses ? 1 : 0, static_cast<std::uint32_t>(value), 0);
}

FlatTree::Literal FlatTree::literalOf(Node node) const {
    Item const& item = items_[node.index];
    if (item.kind == Kind::LONG_LITERAL) return {0, text_.substr(item.a, item.b)};
    return {item.a, {}};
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
