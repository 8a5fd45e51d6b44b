#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "expressions/nodes.hpp"

// The expression nodes that the syntax-tree codes stand for, shared by the
// conversions of the parser. Each throws std::runtime_error for a code that
// names no such node.
namespace parser {

[[noreturn]] void failConversion(const char* message);

// "Unsupported operation" unless AND, OR, IF, IFF or XOR.
BinaryOperation::Type chainType(std::int32_t code);
// "Unsupported operation" unless ADD or MULTIPLY.
BinaryIntegerOperation::Type integerChainType(std::int32_t code);
// The comparison `code` of lhs and rhs; "unreachable" for other codes.
BooleanExpression makeComparison(std::int32_t code, IntegerExpression lhs, IntegerExpression rhs);
// The constant `value`; refused when it does not fit in a signed 32-bit int.
IntegerExpression makeLiteral(unsigned int value);
// A literal written right after a run of `minuses` unary minus (0 for none),
// under that run: the constant `value` under `minuses` Minus nodes, except
// that an odd run over 2147483648 gives the constant -2147483648 under one
// Minus fewer. A value that does not fit in a signed 32-bit int with the
// run's sign is refused.
IntegerExpression makeSignedLiteral(std::uint32_t value, std::uint32_t minuses);
// Refuses the literal of `digits` as beyond the signed 32-bit range, named
// with a "-" where `negative` (an odd run of unary minus before it).
[[noreturn]] void refuseLiteral(std::string_view digits, bool negative);

// Op(o1, Op(o2, ... Op(on-1, on)...)) over the operands in [first, last),
// which are moved from; a single operand is returned unchanged.
template <typename Iterator, typename Make>
auto foldFromRight(Iterator first, Iterator last, Make make) {
    if (first == last) failConversion("Failed parsing");
    auto folded = std::move(*--last);
    while (last != first) {
        --last;
        folded = make(std::move(*last), std::move(folded));
    }
    return folded;
}

template <typename Iterator>
BooleanExpression makeChain(BinaryOperation::Type type, Iterator first, Iterator last) {
    return foldFromRight(first, last, [type](BooleanExpression lhs, BooleanExpression rhs) {
        return BooleanExpression(BinaryOperation::create(type, std::move(lhs), std::move(rhs)));
    });
}

template <typename Iterator>
IntegerExpression makeIntegerChain(BinaryIntegerOperation::Type type, Iterator first, Iterator last) {
    return foldFromRight(first, last, [type](IntegerExpression lhs, IntegerExpression rhs) {
        return IntegerExpression(BinaryIntegerOperation::create(type, std::move(lhs), std::move(rhs)));
    });
}

}  // namespace parser
