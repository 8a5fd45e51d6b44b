/*
 * Turns a grammar reading into syntax-tree nodes: FlatTreeWalk visits the FlatTree and calls this
 * builder for each node, and most results are wrapped in ast::Forward. Names are interned in the
 * caller's pool, which each Variable node is also built with. This builder opens no scope per
 * Boolean term, since its names are interned strings rather than shared Bool nodes.
 */
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "parser/flat_tree_conversion.hpp"
#include "parser/flat_tree_walk.hpp"
#include "parser/node_factory.hpp"

namespace parser {

namespace {

namespace bast = ast::boolean;
namespace iast = ast::integer;

template <typename Node, typename... Fields>
ast::Forward<Node> forward(Fields&&... fields) {
    return ast::Forward<Node>(Node{std::forward<Fields>(fields)...});
}

// A chain node of `code` over the operands in [first, last), moved from.
template <typename Chain, typename Iterator>
ast::Forward<Chain> forwardChain(std::int32_t code, Iterator first, Iterator last) {
    using Operands = decltype(Chain::operands);
    // The operands are moved out of the walk's buffer, which erases them right after this call, so
    // they must not be read again.
    return forward<Chain>(code, Operands(std::make_move_iterator(first), std::make_move_iterator(last)));
}

class SyntaxTreeBuilder {
public:
    using Boolean = bast::Expression;
    using Integer = iast::Expression;

    explicit SyntaxTreeBuilder(std::shared_ptr<ast::StringPool>& pool) : pool_(pool) {}

    Boolean variable(std::uint32_t /*id*/, std::string_view name) {
        return forward<bast::Variable>(pool_, pool_->intern(name));
    }
    Boolean negation(Boolean operand) { return forward<bast::UnaryOperation>(bast::code::NOT, std::move(operand)); }
    template <typename Iterator>
    Boolean chain(std::int32_t code, Iterator first, Iterator last) {
        return forwardChain<bast::NAryOperation>(code, first, last);
    }
    Boolean comparison(std::int32_t code, Integer lhs, Integer rhs) {
        return forward<bast::PseudoBooleanOperation>(code, std::move(lhs), std::move(rhs));
    }
    // A literal beyond 32 bits unsigned has no syntax tree: it is refused
    // as the conversion refuses it.
    Integer literal(const FlatTree::Literal& literal, std::uint32_t minuses) {
        if (!literal.digits.empty()) refuseLiteral(literal.digits, minuses % 2 != 0);
        // A signed literal becomes the bare value under one MINUS node per minus, so "--5" gives
        // Minus(Minus(5)); it is never folded into a negative constant.
        Integer made = static_cast<unsigned int>(literal.value);
        for (; minuses != 0; --minuses) made = minus(std::move(made));
        return made;
    }
    Integer minus(Integer operand) { return forward<iast::UnaryOperation>(iast::code::MINUS, std::move(operand)); }
    template <typename Iterator>
    Integer integerChain(std::int32_t code, Iterator first, Iterator last) {
        return forwardChain<iast::NAryOperation>(code, first, last);
    }
    void enterTerm() {}
    // The term opened no scope, so leaving just wraps the Boolean expression as an integer one.
    Integer leaveTerm(Boolean term) { return ast::Forward<bast::Expression>(std::move(term)); }

private:
    // Held by reference, so the caller's pointer must outlive the builder; each intern goes
    // through whatever pool it points to at that moment.
    std::shared_ptr<ast::StringPool>& pool_;
};

}  // namespace

ast::boolean::Expression booleanReadingToSyntaxTree(const FlatTree& tree, std::shared_ptr<ast::StringPool>& pool) {
    SyntaxTreeBuilder builder(pool);
    return FlatTreeWalk<SyntaxTreeBuilder>(tree, builder).boolean(tree.root());
}

ast::integer::Expression integerReadingToSyntaxTree(const FlatTree& tree, std::shared_ptr<ast::StringPool>& pool) {
    SyntaxTreeBuilder builder(pool);
    return FlatTreeWalk<SyntaxTreeBuilder>(tree, builder).integer(tree.root());
}

}  // namespace parser
