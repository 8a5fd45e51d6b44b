#include "parser/ast_to_expression.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "expressions/nodes.hpp"

namespace {

namespace bast = parser::ast::boolean;
namespace iast = parser::ast::integer;

using VariableCache = std::unordered_map<std::string_view, std::shared_ptr<const Bool>>;

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// Op(o1, Op(o2, ... Op(on-1, on)...)); a single operand is returned unchanged.
template <typename Expression, typename Make>
Expression foldFromRight(std::vector<Expression> operands, Make make) {
    if (operands.empty()) fail("Failed parsing");
    Expression folded = std::move(operands.back());
    for (std::size_t i = operands.size() - 1; i-- > 0;) folded = make(std::move(operands[i]), std::move(folded));
    return folded;
}

IntegerExpression convertInteger(const iast::Expression& tree);

BooleanExpression convertBoolean(const bast::Expression& tree, VariableCache& cache);

BooleanExpression convertBooleanTerm(const bast::Expression& tree) {
    VariableCache cache;
    return convertBoolean(tree, cache);
}

BooleanExpression convertVariable(const bast::Variable& variable, VariableCache& cache) {
    auto const found = cache.find(variable.name);
    if (found != cache.end()) return found->second;
    auto node = Bool::create(std::string(variable.name));
    cache.emplace(variable.name, node);
    return node;
}

BooleanExpression convertComparison(const bast::PseudoBooleanOperation& comparison) {
    IntegerExpression lhs = convertInteger(comparison.lhs);
    IntegerExpression rhs = convertInteger(comparison.rhs);
    switch (comparison.op) {
        case bast::code::LESS_THAN: return LessThan(lhs, rhs);
        case bast::code::LESS_OR_EQUAL: return LessOrEqual(lhs, rhs);
        case bast::code::EQUAL: return Equal(lhs, rhs);
        case bast::code::GREATER_OR_EQUAL: return GreaterOrEqual(lhs, rhs);
        case bast::code::GREATER_THAN: return GreaterThan(lhs, rhs);
        default: fail("unreachable");
    }
}

BinaryOperation::Type chainType(std::int32_t op) {
    switch (op) {
        case bast::code::AND: return BinaryOperation::Type::AND;
        case bast::code::OR: return BinaryOperation::Type::OR;
        case bast::code::IF: return BinaryOperation::Type::IF;
        case bast::code::IFF: return BinaryOperation::Type::IFF;
        case bast::code::XOR: return BinaryOperation::Type::XOR;
        default: fail("Unsupported operation");
    }
}

BooleanExpression convertChain(const bast::NAryOperation& chain, VariableCache& cache) {
    BinaryOperation::Type const type = chainType(chain.op);
    std::vector<BooleanExpression> operands;
    operands.reserve(chain.operands.size());
    for (const auto& operand : chain.operands) operands.push_back(convertBoolean(operand, cache));
    return foldFromRight(std::move(operands), [type](BooleanExpression lhs, BooleanExpression rhs) {
        return BooleanExpression(BinaryOperation::create(type, std::move(lhs), std::move(rhs)));
    });
}

BooleanExpression convertBoolean(const bast::Expression& tree, VariableCache& cache) {
    switch (tree.which()) {
        case parser::ast::boolean::index::VARIABLE:
            return convertVariable(boost::get<parser::ast::Forward<bast::Variable>>(tree).get(), cache);
        case parser::ast::boolean::index::UNARY: {
            const auto& unary = boost::get<parser::ast::Forward<bast::UnaryOperation>>(tree).get();
            if (unary.op != bast::code::NOT) fail("Unsupported operation");
            return Not(convertBoolean(unary.operand, cache));
        }
        case parser::ast::boolean::index::COMPARISON:
            return convertComparison(boost::get<parser::ast::Forward<bast::PseudoBooleanOperation>>(tree).get());
        case parser::ast::boolean::index::NARY:
            return convertChain(boost::get<parser::ast::Forward<bast::NAryOperation>>(tree).get(), cache);
        default: fail("Failed parsing");
    }
}

IntegerExpression convertLiteral(unsigned int literal) {
    if (literal > static_cast<unsigned int>(std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("Integer literal " + std::to_string(literal) +
                                 " does not fit in a signed 32-bit integer");
    return static_cast<std::int32_t>(literal);
}

IntegerExpression convertIntegerChain(const iast::NAryOperation& chain) {
    std::vector<IntegerExpression> operands;
    operands.reserve(chain.operands.size());
    for (const auto& operand : chain.operands) operands.push_back(convertInteger(operand));
    BinaryIntegerOperation::Type type;
    switch (chain.op) {
        case iast::code::ADD: type = BinaryIntegerOperation::Type::ADD; break;
        case iast::code::MULTIPLY: type = BinaryIntegerOperation::Type::MULTIPLY; break;
        default: fail("Unsupported operation");
    }
    return foldFromRight(std::move(operands), [type](IntegerExpression lhs, IntegerExpression rhs) {
        return IntegerExpression(BinaryIntegerOperation::create(type, std::move(lhs), std::move(rhs)));
    });
}

IntegerExpression convertInteger(const iast::Expression& tree) {
    switch (tree.which()) {
        case parser::ast::integer::index::LITERAL: return convertLiteral(boost::get<unsigned int>(tree));
        case parser::ast::integer::index::UNARY: {
            const auto& unary = boost::get<parser::ast::Forward<iast::UnaryOperation>>(tree).get();
            if (unary.op != iast::code::MINUS) fail("Unsupported operation");
            return Minus(convertInteger(unary.operand));
        }
        case parser::ast::integer::index::NARY:
            return convertIntegerChain(boost::get<parser::ast::Forward<iast::NAryOperation>>(tree).get());
        case parser::ast::integer::index::BOOLEAN:
            return IntegerExpression(
                convertBooleanTerm(boost::get<parser::ast::Forward<bast::Expression>>(tree).get()));
        default: fail("Failed parsing");
    }
}

}  // namespace

BooleanExpression booleanAstToExpression(parser::ast::boolean::Expression tree) { return convertBooleanTerm(tree); }

IntegerExpression integerAstToExpression(parser::ast::integer::Expression tree) { return convertInteger(tree); }
