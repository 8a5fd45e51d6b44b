#pragma once

#include <boost/fusion/include/adapt_struct.hpp>

#include "parser/ast.hpp"

// Field order as the grammar sequences fill them: the code first.
BOOST_FUSION_ADAPT_STRUCT(parser::ast::boolean::UnaryOperation, op, operand)
BOOST_FUSION_ADAPT_STRUCT(parser::ast::boolean::PseudoBooleanOperation, op, lhs, rhs)
BOOST_FUSION_ADAPT_STRUCT(parser::ast::boolean::NAryOperation, op, operands)
BOOST_FUSION_ADAPT_STRUCT(parser::ast::integer::UnaryOperation, op, operand)
BOOST_FUSION_ADAPT_STRUCT(parser::ast::integer::NAryOperation, op, operands)
