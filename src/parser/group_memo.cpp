/*
 * Marks every "(" of the text in a bitmap and counts the opens before each 64-bit word, so each
 * "(" gets a dense rank in text order. Only offsets just after a "(" get memo entries, RULES per
 * "("; find turns an offset into that rank. Each Entry packs unknown, failed, or matched-with-end
 * into one 32-bit state.
 */
#include "parser/group_memo.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace parser {

namespace {
constexpr std::size_t kWordBits = 64;

std::string_view checkedText(std::string_view text) {
    // Keeps end + kMatched within 32 bits: an end is at most the text size, which is at most max -
    // 3 here.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() - 2)
        throw std::runtime_error("Expression text is too long");
    return text;
}
}  // namespace

void GroupMemo::Entry::recordMatch(std::size_t end, FlatTree::Node node) {
    // An end of 7 is stored as 9; 0 and 1 stay free for unknown and failed.
    state = static_cast<std::uint32_t>(end) + kMatched;
    node_index = node.index;
}

GroupMemo::GroupMemo(std::string_view text)
    : opens_(checkedText(text).size() / kWordBits + 1, 0), opens_before_(opens_.size(), 0) {
    std::uint32_t opens = 0;
    for (std::size_t word = 0; word < opens_.size(); ++word) {
        // Set before this word's own opens are added, so it counts only earlier words.
        opens_before_[word] = opens;
        std::size_t const end = std::min(text.size(), (word + 1) * kWordBits);
        std::uint64_t bits = 0;
        for (std::size_t i = word * kWordBits; i < end; ++i)
            bits |= static_cast<std::uint64_t>(text[i] == '(') << (i % kWordBits);
        opens_[word] = bits;
        opens += static_cast<std::uint32_t>(__builtin_popcountll(bits));
    }
    entries_.resize(std::size_t{opens} * RULES);
}

GroupMemo::Entry* GroupMemo::find(Rule rule, std::size_t offset) {
    // Offset 0 follows no byte, so no "(" can precede it.
    if (offset == 0) return nullptr;
    std::size_t const open = offset - 1;
    std::size_t const word = open / kWordBits;
    std::uint64_t const bits = opens_[word];
    std::uint64_t const bit = std::uint64_t{1} << (open % kWordBits);
    if ((bits & bit) == 0) return nullptr;
    // Rank is the opens in earlier words plus the set bits below this one. In "(a(", offset 3
    // gives open 2 and bits 0b101, with one lower bit set, so the rank is 1 and the entry is 1 *
    // RULES + rule.
    std::size_t const rank = opens_before_[word] + static_cast<std::size_t>(__builtin_popcountll(bits & (bit - 1)));
    return &entries_[rank * RULES + rule];
}

}  // namespace parser
