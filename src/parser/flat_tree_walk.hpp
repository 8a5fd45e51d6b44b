#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "parser/flat_tree.hpp"
#include "parser/node_factory.hpp"
#include "parser/stack_guard.hpp"

namespace parser {

// Builds a tree of another kind from a reading, depth first and left to
// right. The Builder names the result types `Boolean` and `Integer` and
// makes them with variable(name number, name), negation(operand),
// chain(code, first, last), comparison(code, lhs, rhs),
// literal(FlatTree::Literal, minuses) for a literal under the run of
// `minuses` unary minus written right before it (0 for none),
// minus(operand), integerChain(code, first, last), and enterTerm() and
// leaveTerm(boolean) around each Boolean term of an integer expression.
// Chain operands come as a range of converted values that the builder may
// move from.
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
            case Kind::NEGATIONS:
                return prefixed(boolean(tree_.operand(node)), tree_.count(node),
                                [this](Boolean operand) { return builder_.negation(std::move(operand)); });
            case Kind::CHAIN:
                return chain(booleans_, node, &FlatTreeWalk::boolean, [this](std::int32_t code, auto first, auto last) {
                    return builder_.chain(code, first, last);
                });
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
            case Kind::LITERAL:
            case Kind::LONG_LITERAL: return builder_.literal(tree_.literalOf(node), 0);
            case Kind::MINUSES: {
                Node const operand = tree_.operand(node);
                if (tree_.isSignedLiteral(operand))
                    return builder_.literal(tree_.literalOf(operand), tree_.count(node));
                return prefixed(integer(operand), tree_.count(node),
                                [this](Integer value) { return builder_.minus(std::move(value)); });
            }
            case Kind::INTEGER_CHAIN:
                return chain(integers_, node, &FlatTreeWalk::integer, [this](std::int32_t code, auto first, auto last) {
                    return builder_.integerChain(code, first, last);
                });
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

    // `count` prefix operators, each made by `apply`, over `operand`.
    template <typename Value, typename Apply>
    static Value prefixed(Value operand, std::uint32_t count, Apply apply) {
        for (std::uint32_t i = 0; i < count; ++i) operand = apply(std::move(operand));
        return operand;
    }

    // The chain `node`: its operands converted by `convert` onto the end of
    // `converted`, then made into one value by `make`.
    template <typename Value, typename Make>
    Value chain(std::vector<Value>& converted, Node node, Value (FlatTreeWalk::*convert)(Node), Make make) {
        std::size_t const mark = converted.size();
        converted.reserve(mark + tree_.count(node));
        for (std::uint32_t i = 0; i < tree_.count(node); ++i)
            converted.push_back((this->*convert)(tree_.operand(node, i)));
        Value made = make(tree_.code(node), converted.begin() + static_cast<std::ptrdiff_t>(mark), converted.end());
        converted.erase(converted.begin() + static_cast<std::ptrdiff_t>(mark), converted.end());
        return made;
    }

    const FlatTree& tree_;
    Builder& builder_;
    StackGuard guard_;
    // Converted operands of the chains being built, innermost last.
    std::vector<Boolean> booleans_;
    std::vector<Integer> integers_;
};

}  // namespace parser
