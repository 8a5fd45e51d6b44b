#include <cstdint>
#include <string>
#include <string_view>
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
    explicit VariableScopes(std::size_t names) : bindings_(names) {}

    std::shared_ptr<const Bool> lookup(std::uint32_t id, std::string_view name) {
        Binding& binding = bindings_[id];
        auto const depth = static_cast<std::uint32_t>(opened_at_.size());
        if (binding.node != nullptr && binding.depth == depth) return binding.node->shared_from_this();
        auto node = Bool::create(std::string(name));
        if (depth != 0) shadowed_.push_back({id, binding});
        binding = {node.get(), depth};
        return node;
    }

    void open() { opened_at_.push_back(shadowed_.size()); }

    void close() {
        for (std::size_t i = shadowed_.size(); i > opened_at_.back(); --i)
            bindings_[shadowed_[i - 1].id] = shadowed_[i - 1].binding;
        shadowed_.resize(opened_at_.back());
        opened_at_.pop_back();
    }

private:
    struct Binding {
        const Bool* node = nullptr;
        std::uint32_t depth = 0;  // number of scopes open around it
    };
    struct Shadowed {
        std::uint32_t id;
        Binding binding;
    };

    // Per name: its Bool in the innermost open scope that has one.
    std::vector<Binding> bindings_;
    // Bindings replaced inside the open scopes, brought back on closing.
    std::vector<Shadowed> shadowed_;
    // The size of `shadowed_` when each open scope was opened.
    std::vector<std::size_t> opened_at_;
};

class ExpressionBuilder {
public:
    using Boolean = BooleanExpression;
    using Integer = IntegerExpression;

    explicit ExpressionBuilder(const FlatTree& tree) : scopes_(tree.nameCount()) {}

    Boolean variable(std::uint32_t id, std::string_view name) { return scopes_.lookup(id, name); }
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
    Integer literal(const FlatTree::Literal& literal, std::uint32_t minuses) {
        if (!literal.digits.empty()) refuseLiteral(literal.digits, minuses % 2 != 0);
        return makeSignedLiteral(literal.value, minuses);
    }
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
    ExpressionBuilder builder(tree);
    return FlatTreeWalk<ExpressionBuilder>(tree, builder).boolean(tree.root());
}

IntegerExpression integerReadingToExpression(const FlatTree& tree) {
    ExpressionBuilder builder(tree);
    return FlatTreeWalk<ExpressionBuilder>(tree, builder).integer(tree.root());
}

}  // namespace parser
