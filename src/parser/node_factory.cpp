/*
 * Turns syntax-tree codes into expression node kinds and builds integer literals. Every code that
 * names no such node ends in failConversion, which throws. makeSignedLiteral lets an odd run of
 * unary minus absorb the one magnitude that fits a signed 32-bit int only when negative.
 */
#include "parser/node_factory.hpp"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "parser/ast.hpp"

namespace parser {

namespace bcode = ast::boolean::code;
namespace icode = ast::integer::code;

// Declared [[noreturn]], so a switch whose default calls it needs no return after it.
void failConversion(const char* message) { throw std::runtime_error(message); }

BinaryOperation::Type chainType(std::int32_t code) {
    switch (code) {
        case bcode::AND: return BinaryOperation::Type::AND;
        case bcode::OR: return BinaryOperation::Type::OR;
        case bcode::IF: return BinaryOperation::Type::IF;
        case bcode::IFF: return BinaryOperation::Type::IFF;
        case bcode::XOR: return BinaryOperation::Type::XOR;
        default: failConversion("Unsupported operation");
    }
}

BinaryIntegerOperation::Type integerChainType(std::int32_t code) {
    switch (code) {
        case icode::ADD: return BinaryIntegerOperation::Type::ADD;
        case icode::MULTIPLY: return BinaryIntegerOperation::Type::MULTIPLY;
        default: failConversion("Unsupported operation");
    }
}

// Codes without a case reach the "unreachable" failure rather than a default node.
BooleanExpression makeComparison(std::int32_t code, IntegerExpression lhs, IntegerExpression rhs) {
    switch (code) {
        case bcode::LESS_THAN: return LessThan(lhs, rhs);
        case bcode::LESS_OR_EQUAL: return LessOrEqual(lhs, rhs);
        case bcode::EQUAL: return Equal(lhs, rhs);
        case bcode::GREATER_OR_EQUAL: return GreaterOrEqual(lhs, rhs);
        case bcode::GREATER_THAN: return GreaterThan(lhs, rhs);
        default: failConversion("unreachable");
    }
}

void refuseLiteral(std::string_view digits, bool negative) {
    throw std::runtime_error("Integer literal " + std::string(negative ? "-" : "") + std::string(digits) +
                             " does not fit in a signed 32-bit integer");
}

// Without minuses, any value above 2147483647 is refused.
IntegerExpression makeLiteral(unsigned int value) { return makeSignedLiteral(value, 0); }

IntegerExpression makeSignedLiteral(std::uint32_t value, std::uint32_t minuses) {
    constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    // Only the parity sets the sign: "--5" is positive and "---5" negative.
    bool const negative = minuses % 2 != 0;
    IntegerExpression made;
    if (value <= kMax) {
        made = static_cast<std::int32_t>(value);
    } else if (negative && value == kMax + 1) {
        made = std::numeric_limits<std::int32_t>::min();
        --minuses;
    } else {
        // This is reached for 2147483649 under an odd run, named "-2147483649", and for 2147483648
        // under an even run, including none.
        refuseLiteral(std::to_string(value), negative);
    }
    // Each remaining minus wraps the node built so far, so 5 under 2 minuses becomes
    // Minus(Minus(5)).
    for (; minuses != 0; --minuses)
        made = UnaryIntegerOperation::create(UnaryIntegerOperation::Type::MINUS, std::move(made));
    return made;
}

}  // namespace parser
