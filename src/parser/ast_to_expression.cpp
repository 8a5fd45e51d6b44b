/*
 * Converts the parser's syntax tree into expression nodes by mutual recursion between
 * convertBoolean and convertInteger. Variables share one Bool node per name within a Boolean term,
 * through a cache keyed by views into the parser's string pool. Each top-level Boolean tree and
 * each Boolean embedded in an integer expression starts a fresh cache. Unsupported operator codes
 * and Nil alternatives end in failConversion, and chains, comparisons and literals are built by
 * the parser's node factory.
 */
#include "parser/ast_to_expression.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "expressions/nodes.hpp"
#include "parser/node_factory.hpp"

namespace {

namespace bast = parser::ast::boolean;
namespace iast = parser::ast::integer;
using parser::failConversion;

using VariableCache = std::unordered_map<std::string_view, std::shared_ptr<const Bool>>;

IntegerExpression convertInteger(const iast::Expression& tree);

BooleanExpression convertBoolean(const bast::Expression& tree, VariableCache& cache);

// A new cache for each call: the name x in two separate terms yields two distinct Bool nodes,
// while repeats within one term reuse the first.
BooleanExpression convertBooleanTerm(const bast::Expression& tree) {
    VariableCache cache;
    return convertBoolean(tree, cache);
}

BooleanExpression convertVariable(const bast::Variable& variable, VariableCache& cache) {
    // The keys are views into the pool that the tree's variables keep alive, and the tree outlives
    // this conversion.
    auto const found = cache.find(variable.name);
    if (found != cache.end()) return found->second;
    auto node = Bool::create(std::string(variable.name));
    cache.emplace(variable.name, node);
    return node;
}

BooleanExpression convertComparison(const bast::PseudoBooleanOperation& comparison) {
    IntegerExpression lhs = convertInteger(comparison.lhs);
    IntegerExpression rhs = convertInteger(comparison.rhs);
    return parser::makeComparison(comparison.op, std::move(lhs), std::move(rhs));
}

BooleanExpression convertChain(const bast::NAryOperation& chain, VariableCache& cache) {
    BinaryOperation::Type const type = parser::chainType(chain.op);
    std::vector<BooleanExpression> operands;
    // Operands are converted in text order and share this term's cache.
    operands.reserve(chain.operands.size());
    for (const auto& operand : chain.operands) operands.push_back(convertBoolean(operand, cache));
    return parser::makeChain(type, operands.begin(), operands.end());
}

BooleanExpression convertBoolean(const bast::Expression& tree, VariableCache& cache) {
    switch (tree.which()) {
        case parser::ast::boolean::index::VARIABLE:
            return convertVariable(boost::get<parser::ast::Forward<bast::Variable>>(tree).get(), cache);
        case parser::ast::boolean::index::UNARY: {
            const auto& unary = boost::get<parser::ast::Forward<bast::UnaryOperation>>(tree).get();
            // Of the Boolean unary codes only NOT is accepted; any other code fails the
            // conversion.
            if (unary.op != bast::code::NOT) failConversion("Unsupported operation");
            return Not(convertBoolean(unary.operand, cache));
        }
        case parser::ast::boolean::index::COMPARISON:
            return convertComparison(boost::get<parser::ast::Forward<bast::PseudoBooleanOperation>>(tree).get());
        case parser::ast::boolean::index::NARY:
            return convertChain(boost::get<parser::ast::Forward<bast::NAryOperation>>(tree).get(), cache);
        // Reached for Nil, the only alternative not listed above.
        default: failConversion("Failed parsing");
    }
}

IntegerExpression convertIntegerChain(const iast::NAryOperation& chain) {
    std::vector<IntegerExpression> operands;
    operands.reserve(chain.operands.size());
    for (const auto& operand : chain.operands) operands.push_back(convertInteger(operand));
    return parser::makeIntegerChain(parser::integerChainType(chain.op), operands.begin(), operands.end());
}

IntegerExpression convertInteger(const iast::Expression& tree) {
    switch (tree.which()) {
        case parser::ast::integer::index::LITERAL: return parser::makeLiteral(boost::get<unsigned int>(tree));
        case parser::ast::integer::index::UNARY: {
            const auto& unary = boost::get<parser::ast::Forward<iast::UnaryOperation>>(tree).get();
            // Of the integer unary codes only MINUS is accepted.
            if (unary.op != iast::code::MINUS) failConversion("Unsupported operation");
            return Minus(convertInteger(unary.operand));
        }
        case parser::ast::integer::index::NARY:
            return convertIntegerChain(boost::get<parser::ast::Forward<iast::NAryOperation>>(tree).get());
        case parser::ast::integer::index::BOOLEAN:
            // The embedded Boolean is converted with its own cache and wrapped as the integer
            // expression's Boolean alternative.
            return IntegerExpression(
                convertBooleanTerm(boost::get<parser::ast::Forward<bast::Expression>>(tree).get()));
        default: failConversion("Failed parsing");
    }
}

}  // namespace

// Both entry points take the tree by value and convert it with nothing kept from earlier calls.
BooleanExpression booleanAstToExpression(parser::ast::boolean::Expression tree) { return convertBooleanTerm(tree); }

IntegerExpression integerAstToExpression(parser::ast::integer::Expression tree) { return convertInteger(tree); }
