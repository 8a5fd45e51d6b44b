#pragma once

#include <string>

#include "parser/ast.hpp"

// Compact text of a syntax tree for test expectations: chains and comparisons
// as AND[a, b], negations as NOT a, integer literals as digits and Boolean
// terms inside integer expressions in braces, e.g. GE[ADD[{x}, {y}], 2].
std::string printTree(const parser::ast::boolean::Expression& tree);
std::string printTree(const parser::ast::integer::Expression& tree);
