#pragma once

#include <memory>

#include "expressions/expression.hpp"
#include "parser/ast.hpp"
#include "parser/flat_tree.hpp"

// What a reading of the grammar becomes (internal to the parser). Both give
// what the syntax-tree conversion gives: chains fold from the right, and a
// name yields one shared Bool within a Boolean expression, while each Boolean
// term inside an integer expression has names of its own.
namespace parser {

// Expression nodes of the root of `tree`, read by `expression` or by
// `int_expression`.
BooleanExpression booleanReadingToExpression(const FlatTree& tree);
IntegerExpression integerReadingToExpression(const FlatTree& tree);

// The syntax tree of the root of `tree`, its names interned in `pool`.
ast::boolean::Expression booleanReadingToSyntaxTree(const FlatTree& tree, std::shared_ptr<ast::StringPool>& pool);
ast::integer::Expression integerReadingToSyntaxTree(const FlatTree& tree, std::shared_ptr<ast::StringPool>& pool);

}  // namespace parser
