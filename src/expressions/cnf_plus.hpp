#pragma once

#include "expressions/expression.hpp"

// NNF+ to CNF+ by distributing OR over AND; adds no variable, may grow
// exponentially.
BooleanExpression nnfPlusToCnfPlus(const BooleanExpression& expression);

// NNF+ to CNF+, distributing only over a literal and otherwise naming a
// conjunction by a fresh auxiliary whose defining equivalence is converted
// and conjoined on the right, in the order the auxiliaries were drawn.
BooleanExpression nnfPlusToCnfPlusTseitin(const BooleanExpression& expression, NewAuxFn new_aux_fn);

namespace expressions_detail {

// nnfPlusToCnfPlusTseitin for an expression whose operation nodes are new,
// each used once and seen by no one else (an encoding of literals): its
// clauses may be taken over by the result instead of copied.
BooleanExpression nnfPlusToCnfPlusTseitinOfOwnNodes(const BooleanExpression& expression, NewAuxFn new_aux_fn);

}  // namespace expressions_detail
