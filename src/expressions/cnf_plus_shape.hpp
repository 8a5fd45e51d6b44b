#pragma once

#include "expressions/expression.hpp"

// Shape tests of CNF+ (literals are variables, negated variables, constants
// and comparisons whose operands are themselves CNF+ shaped).
bool is_literal_for_cnf_plus(const BooleanExpression& expression);
// An OR whose operands are each a clause or a literal.
bool is_clause_for_cnf_plus(const BooleanExpression& expression);
bool is_cnf_plus(const BooleanExpression& expression);
bool is_int_expression_for_cnf_plus(const IntegerExpression& expression);
