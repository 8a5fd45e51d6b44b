#pragma once

#include "expressions/expression.hpp"
#include "parser/ast.hpp"

// Conversion of the syntax tree into expression nodes (internal to the parser).
// Chains fold from the right: a & b & c becomes And(a, And(b, c)). Within one
// call of booleanAstToExpression a name yields one shared Bool; each Boolean
// term inside an integer expression is converted with a cache of its own.

BooleanExpression booleanAstToExpression(parser::ast::boolean::Expression tree);
IntegerExpression integerAstToExpression(parser::ast::integer::Expression tree);
