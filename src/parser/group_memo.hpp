#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/flat_tree.hpp"

namespace parser {

// What the grammar read right after each "(": the group's Boolean
// expression and its integer expression. A group at the start of an
// expression is read as an integer term (for a comparison) and again as a
// Boolean group, and an integer group tries both readings of its inside;
// remembering them keeps every text read in linear time.
class GroupMemo {
public:
    enum Rule { EXPRESSION, INT_EXPRESSION, RULES };

    // One remembered outcome: not read yet, failed, or the node read and
    // the offset just after it.
    struct Entry {
        bool known() const { return state != kUnknown; }
        bool matched() const { return state >= kMatched; }
        std::size_t end() const { return state - kMatched; }
        FlatTree::Node node() const { return {node_index}; }
        void recordFailure() { state = kFailed; }
        void recordMatch(std::size_t end, FlatTree::Node node);

    private:
        static constexpr std::uint32_t kUnknown = 0;
        static constexpr std::uint32_t kFailed = 1;
        static constexpr std::uint32_t kMatched = 2;  // plus the end offset
        std::uint32_t state = kUnknown;
        std::uint32_t node_index = 0;
    };

    // Throws std::runtime_error for a text too long for 32-bit offsets.
    explicit GroupMemo(std::string_view text);

    // The entry of `rule` at `offset`, or nullptr unless `offset` follows a "(".
    Entry* find(Rule rule, std::size_t offset);

private:
    // One bit per byte of text: set where it is "(".
    std::vector<std::uint64_t> opens_;
    // Number of "(" in the text before each word of `opens_`.
    std::vector<std::uint32_t> opens_before_;
    // RULES entries per "(", in text order.
    std::vector<Entry> entries_;
};

}  // namespace parser
