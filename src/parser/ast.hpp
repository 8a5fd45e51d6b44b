#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <boost/spirit/home/x3/support/ast/variant.hpp>
#include <boost/variant.hpp>

#include "parser/string_pool.hpp"

// Syntax tree of the expression text: plain values, every recursive
// alternative held by an owning, deep-copying forward_ast.
namespace parser::ast {

template <typename T>
using Forward = boost::spirit::x3::forward_ast<T>;

namespace boolean {

// Operation codes of the Boolean side.
namespace code {
inline constexpr std::int32_t AND = 0;
inline constexpr std::int32_t OR = 1;
inline constexpr std::int32_t NOT = 2;
inline constexpr std::int32_t IF = 3;
inline constexpr std::int32_t IFF = 4;
inline constexpr std::int32_t XOR = 5;
inline constexpr std::int32_t LESS_THAN = 6;
inline constexpr std::int32_t LESS_OR_EQUAL = 7;
inline constexpr std::int32_t EQUAL = 8;
inline constexpr std::int32_t GREATER_OR_EQUAL = 9;
inline constexpr std::int32_t GREATER_THAN = 10;
}  // namespace code

struct Nil {};
struct Variable;
struct UnaryOperation;
struct PseudoBooleanOperation;
struct NAryOperation;

using Expression = boost::variant<Nil, Forward<Variable>, Forward<UnaryOperation>,
                                  Forward<PseudoBooleanOperation>, Forward<NAryOperation>>;

}  // namespace boolean

namespace integer {

// Operation codes of the integer side.
namespace code {
inline constexpr std::int32_t ADD = 0;
inline constexpr std::int32_t MULTIPLY = 1;
inline constexpr std::int32_t MINUS = 2;
}  // namespace code

struct Nil {};
struct UnaryOperation;
struct NAryOperation;

using Expression = boost::variant<Nil, unsigned int, Forward<UnaryOperation>, Forward<NAryOperation>,
                                  Forward<boolean::Expression>>;

struct UnaryOperation {
    std::int32_t op = code::MINUS;
    Expression operand;
};

struct NAryOperation {
    std::int32_t op = code::ADD;
    std::vector<Expression> operands;
};

}  // namespace integer

namespace boolean {

// A variable name: a view into the pool that this variable keeps alive.
struct Variable {
    std::shared_ptr<StringPool> pool;
    std::string_view name;
};

struct UnaryOperation {
    std::int32_t op = code::NOT;
    Expression operand;
};

struct PseudoBooleanOperation {
    std::int32_t op = code::LESS_THAN;
    integer::Expression lhs;
    integer::Expression rhs;
};

// A flat chain of one operator, operands in text order.
struct NAryOperation {
    std::int32_t op = code::AND;
    std::vector<Expression> operands;
};

}  // namespace boolean

// Alternative indices of the two variants.
namespace boolean::index {
inline constexpr int NIL = 0;
inline constexpr int VARIABLE = 1;
inline constexpr int UNARY = 2;
inline constexpr int COMPARISON = 3;
inline constexpr int NARY = 4;
}  // namespace boolean::index

namespace integer::index {
inline constexpr int NIL = 0;
inline constexpr int LITERAL = 1;
inline constexpr int UNARY = 2;
inline constexpr int NARY = 3;
inline constexpr int BOOLEAN = 4;
}  // namespace integer::index

}  // namespace parser::ast
