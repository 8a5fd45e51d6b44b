#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "parser/flat_tree.hpp"
#include "parser/node_factory.hpp"
#include "parser/stack_guard.hpp"

namespace parser {

// Builds a tree of another kind from a reading, depth first and left to
// right. The Builder names the result types `Boolean` and `Integer` and
// makes them with variable(name number, name), negation(operand), chain(code, first,
// last), comparison(code, lhs, rhs), literal(value), minus(operand),
// integerChain(code, first, last), and enterTerm() / leaveTerm(boolean)
// around each Boolean term of an integer expression. Chain operands come as
// a range of converted values that the builder may move from.
template <typename Builder>
class FlatTreeWalk {
public:
    using Boolean = typename Builder::Boolean;
    using Integer = typename Builder::Integer;
    using Node = FlatTree::Node;
    using Kind = FlatTree::Kind;

    // Throws the nesting error where the calling thread runs out of stack.
    FlatTreeWalk(const FlatTree& tree, Builder& builder) : tree_(tree), builder_(builder), guard_(kStackReserve) {}

    Boolean boolean(Node node) {
        guard_.check();
        switch (tree_.kind(node)) {
            case Kind::VARIABLE: return builder_.variable(tree_.nameId(node), tree_.name(node));
            case Kind::NEGATIONS: {
                Boolean operand = boolean(tree_.operand(node));
                for (std::uint32_t i = 0; i < tree_.count(node); ++i) operand = builder_.negation(std::move(operand));
                return operand;
            }
            case Kind::CHAIN: {
                std::size_t const mark = booleans_.size();
                booleans_.reserve(mark + tree_.count(node));
                for (std::uint32_t i = 0; i < tree_.count(node); ++i)
                    booleans_.push_back(boolean(tree_.operand(node, i)));
                Boolean chain = builder_.chain(tree_.code(node), booleans_.begin() + mark, booleans_.end());
                booleans_.resize(mark);
                return chain;
            }
            case Kind::COMPARISON: {
                Integer lhs = integer(tree_.lhs(node));
                Integer rhs = integer(tree_.rhs(node));
                return builder_.comparison(tree_.code(node), std::move(lhs), std::move(rhs));
            }
            default: failConversion("Failed parsing");
        }
    }

    Integer integer(Node node) {
        guard_.check();
        switch (tree_.kind(node)) {
            case Kind::LITERAL: return builder_.literal(tree_.value(node));
            case Kind::MINUSES: {
                Integer operand = integer(tree_.operand(node));
                for (std::uint32_t i = 0; i < tree_.count(node); ++i) operand = builder_.minus(std::move(operand));
                return operand;
            }
            case Kind::INTEGER_CHAIN: {
                std::size_t const mark = integers_.size();
                integers_.reserve(mark + tree_.count(node));
                for (std::uint32_t i = 0; i < tree_.count(node); ++i)
                    integers_.push_back(integer(tree_.operand(node, i)));
                Integer chain = builder_.integerChain(tree_.code(node), integers_.begin() + mark, integers_.end());
                integers_.resize(mark);
                return chain;
            }
            case Kind::BOOLEAN_TERM: {
                builder_.enterTerm();
                Boolean term = boolean(tree_.operand(node));
                return builder_.leaveTerm(std::move(term));
            }
            default: failConversion("Failed parsing");
        }
    }

private:
    // Stack left for the builder's own calls below the deepest node.
    static constexpr std::size_t kStackReserve = 64 * 1024;

    const FlatTree& tree_;
    Builder& builder_;
    StackGuard guard_;
    // Converted operands of the chains being built, innermost last.
    std::vector<Boolean> booleans_;
    std::vector<Integer> integers_;
};

}  // namespace parser
