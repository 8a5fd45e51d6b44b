#pragma once

#include "expressions/expression.hpp"

// CNF+ to plain CNF: every comparison is linearised and encoded into clauses
// over its literals and fresh auxiliaries. A comparison inside a clause whose
// encoding is not a single clause is replaced by an auxiliary that implies it.
BooleanExpression cnfPlusToCnfTseitin(const BooleanExpression& expression, NewAuxFn new_aux_fn);
