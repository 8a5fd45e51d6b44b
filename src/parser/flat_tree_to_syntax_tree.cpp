#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "parser/flat_tree_conversion.hpp"
#include "parser/flat_tree_walk.hpp"

namespace parser {

namespace {

namespace bast = ast::boolean;
namespace iast = ast::integer;

class SyntaxTreeBuilder {
public:
    using Boolean = bast::Expression;
    using Integer = iast::Expression;

    explicit SyntaxTreeBuilder(std::shared_ptr<ast::StringPool>& pool) : pool_(pool) {}

    Boolean variable(std::uint32_t /*id*/, std::string_view name) { return ast::Forward<bast::Variable>(bast::Variable{pool_, pool_->intern(name)}); }
    Boolean negation(Boolean operand) {
        return ast::Forward<bast::UnaryOperation>(bast::UnaryOperation{bast::code::NOT, std::move(operand)});
    }
    template <typename Iterator>
    Boolean chain(std::int32_t code, Iterator first, Iterator last) {
        return ast::Forward<bast::NAryOperation>(
            bast::NAryOperation{code, {std::make_move_iterator(first), std::make_move_iterator(last)}});
    }
    Boolean comparison(std::int32_t code, Integer lhs, Integer rhs) {
        return ast::Forward<bast::PseudoBooleanOperation>(
            bast::PseudoBooleanOperation{code, std::move(lhs), std::move(rhs)});
    }
    Integer literal(std::uint32_t value) { return static_cast<unsigned int>(value); }
    Integer minus(Integer operand) {
        return ast::Forward<iast::UnaryOperation>(iast::UnaryOperation{iast::code::MINUS, std::move(operand)});
    }
    template <typename Iterator>
    Integer integerChain(std::int32_t code, Iterator first, Iterator last) {
        return ast::Forward<iast::NAryOperation>(
            iast::NAryOperation{code, {std::make_move_iterator(first), std::make_move_iterator(last)}});
    }
    void enterTerm() {}
    Integer leaveTerm(Boolean term) { return ast::Forward<bast::Expression>(std::move(term)); }

private:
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
