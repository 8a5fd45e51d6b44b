#pragma once

#include "expressions/expression.hpp"
#include "parser/ast.hpp"

// Conversion of the syntax tree into expression nodes (internal to the parser).
// Chains fold from the right: a & b & c becomes And(a, And(b, c)). Within one
// call of booleanAstToExpression a name yields one shared Bool; each Boolean
// term inside an integer expression is converted with a cache of its own.
// A literal above 2147483647 is refused: the syntax tree keeps no
// parentheses, so it cannot tell -2147483648, which parse reads as a
// constant, from -(2147483648).

BooleanExpression booleanAstToExpression(parser::ast::boolean::Expression tree);
IntegerExpression integerAstToExpression(parser::ast::integer::Expression tree);
