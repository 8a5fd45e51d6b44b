#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/name_table.hpp"

namespace parser {

// The reading of a text as the grammar builds it: nodes in one array, named
// by their index, chain operands in another. A reading that the grammar
// remembers is shared by its index, so a group read twice over (as an
// integer term and as a Boolean group) is never copied; nodes of
// alternatives that failed stay behind unreferenced. Variables are numbered
// by their names, which are views of the text: it must outlive the tree.
class FlatTree {
public:
    struct Node {
        std::uint32_t index = 0;
    };

    enum class Kind : std::uint8_t {
        VARIABLE,       // a name, numbered by nameId()
        NEGATIONS,      // `count` times '~' over `operand`
        CHAIN,          // Boolean chain `code` over `operands`
        COMPARISON,     // `code` of `lhs` and `rhs`
        LITERAL,        // unsigned 32-bit `value`
        LONG_LITERAL,   // decimal `digits` beyond 32 bits unsigned
        MINUSES,        // `count` times unary '-' over `operand`
        INTEGER_CHAIN,  // integer chain `code` over `operands`
        BOOLEAN_TERM,   // the Boolean `operand` as an integer term
    };

    // What a literal reads: its value where it fits 32 bits unsigned, else
    // its digits, without leading zeros.
    struct Literal {
        std::uint32_t value = 0;
        std::string_view digits;  // empty where `value` holds
    };

    explicit FlatTree(std::string_view text) : text_(text), names_(text) {}

    Node variable(std::size_t offset, std::size_t length);
    Node negations(std::uint32_t count, Node operand) { return add(Kind::NEGATIONS, 0, operand.index, count); }
    Node minuses(std::uint32_t count, Node operand) { return add(Kind::MINUSES, 0, operand.index, count); }
    Node booleanTerm(Node operand) { return add(Kind::BOOLEAN_TERM, 0, operand.index, 0); }
    // The decimal digits at [offset, offset + length) of the text, signed by
    // the run of unary minus right before them where `signed_by_minuses`.
    Node literal(std::size_t offset, std::size_t length, bool signed_by_minuses);
    Node comparison(std::int32_t code, Node lhs, Node rhs) { return add(Kind::COMPARISON, code, lhs.index, rhs.index); }

    // A chain of `kind` (CHAIN or INTEGER_CHAIN): `first`, then `rest`.
    template <typename Operands>
    Node chain(Kind kind, std::int32_t code, Node first, const Operands& rest) {
        checkedIndex(operands_.size() + rest.size() + 1);
        auto const start = static_cast<std::uint32_t>(operands_.size());
        operands_.push_back(first);
        operands_.insert(operands_.end(), rest.begin(), rest.end());
        return add(kind, code, start, static_cast<std::uint32_t>(rest.size() + 1));
    }

    void setRoot(Node root) { root_ = root; }
    Node root() const { return root_; }

    Kind kind(Node node) const { return items_[node.index].kind; }
    std::int32_t code(Node node) const { return items_[node.index].code; }
    std::uint32_t nameId(Node node) const { return items_[node.index].a; }
    std::string_view name(Node node) const { return names_.name(nameId(node)); }
    // Variables are numbered from 0 to nameCount() - 1.
    std::size_t nameCount() const { return names_.size(); }
    // LITERAL and LONG_LITERAL
    Literal literalOf(Node node) const;
    // A literal read right after a run of unary minus (the operand of that
    // run's MINUSES node).
    bool isSignedLiteral(Node node) const {
        Item const& item = items_[node.index];
        return (item.kind == Kind::LITERAL || item.kind == Kind::LONG_LITERAL) && item.code != 0;
    }
    // NEGATIONS, MINUSES and BOOLEAN_TERM
    Node operand(Node node) const { return {items_[node.index].a}; }
    std::uint32_t count(Node node) const { return items_[node.index].b; }
    // COMPARISON
    Node lhs(Node node) const { return {items_[node.index].a}; }
    Node rhs(Node node) const { return {items_[node.index].b}; }
    // CHAIN and INTEGER_CHAIN: operand i of count(node)
    Node operand(Node node, std::uint32_t i) const { return operands_[items_[node.index].a + i]; }

private:
    struct Item {
        std::uint32_t a;
        std::uint32_t b;
        Kind kind;
        std::int8_t code;
    };

    Node add(Kind kind, std::int32_t code, std::uint32_t a, std::uint32_t b);
    // `size` if it fits a 32-bit index; else throws std::runtime_error.
    static std::size_t checkedIndex(std::size_t size);

    std::string_view text_;
    NameTable names_;
    std::vector<Item> items_;
    std::vector<Node> operands_;
    Node root_;
};

}  // namespace parser
