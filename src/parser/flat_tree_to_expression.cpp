#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "expressions/nodes.hpp"
#include "parser/flat_tree_conversion.hpp"
#include "parser/flat_tree_walk.hpp"
#include "parser/node_factory.hpp"

namespace parser {

namespace {

// The Bool of each name in the innermost open scope. Each Boolean term of an
// integer expression opens a scope in which every name gets a Bool of its
// own; closing it brings back the names of the scope around it. The Bools
// are kept alive by the nodes being built, which hold every one of them.
class VariableScopes {
public:
    std::shared_ptr<const Bool> lookup(std::string_view name) {
        const Bool*& known = scopes_[depth_][name];
        if (known != nullptr) return known->shared_from_this();
        auto node = Bool::create(std::string(name));
        known = node.get();
        return node;
    }

    void open() {
        if (++depth_ == scopes_.size()) scopes_.emplace_back();
    }

    void close() {
        // a large table is dropped, so that clearing stays cheap for small ones
        auto& scope = scopes_[depth_--];
        if (scope.bucket_count() > kSmallScope)
            scope = {};
        else
            scope.clear();
    }

private:
    static constexpr std::size_t kSmallScope = 64;

    // The names of each open scope, outermost first.
    std::vector<std::unordered_map<std::string_view, const Bool*>> scopes_{1};
    std::size_t depth_ = 0;
};

class ExpressionBuilder {
public:
    using Boolean = BooleanExpression;
    using Integer = IntegerExpression;

    Boolean variable(std::string_view name) { return scopes_.lookup(name); }
    Boolean negation(Boolean operand) {
        return UnaryOperation::create(UnaryOperation::Type::NOT, std::move(operand));
    }
    template <typename Iterator>
    Boolean chain(std::int32_t code, Iterator first, Iterator last) {
        return makeChain(chainType(code), first, last);
    }
    Boolean comparison(std::int32_t code, Integer lhs, Integer rhs) {
        return makeComparison(code, std::move(lhs), std::move(rhs));
    }
    Integer literal(std::uint32_t value) { return makeLiteral(value); }
    Integer minus(Integer operand) {
        return UnaryIntegerOperation::create(UnaryIntegerOperation::Type::MINUS, std::move(operand));
    }
    template <typename Iterator>
    Integer integerChain(std::int32_t code, Iterator first, Iterator last) {
        return makeIntegerChain(integerChainType(code), first, last);
    }
    void enterTerm() { scopes_.open(); }
    Integer leaveTerm(Boolean term) {
        scopes_.close();
        return term;
    }

private:
    VariableScopes scopes_;
};

}  // namespace

BooleanExpression booleanReadingToExpression(const FlatTree& tree) {
    ExpressionBuilder builder;
    return FlatTreeWalk<ExpressionBuilder>(tree, builder).boolean(tree.root());
}

IntegerExpression integerReadingToExpression(const FlatTree& tree) {
    ExpressionBuilder builder;
    return FlatTreeWalk<ExpressionBuilder>(tree, builder).integer(tree.root());
}

}  // namespace parser
