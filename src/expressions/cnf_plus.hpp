#pragma once

#include <vector>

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

// Whether the expression is a conjunction of clauses over plain literals
// (no AND below an OR), which the conversion only copies.
bool isCnfShaped(const BooleanExpression& expression);

// A plain literal or a disjunction of them.
bool isClauseShaped(const BooleanExpression& expression);

// What the conversion makes of Or(l, c1 & ... & cn) for a literal l and
// n >= 1 conjuncts that are not conjunctions: Or(l, ci) joined by AND from
// the last to the first.
BooleanExpression distributeLiteral(const BooleanExpression& l, const std::vector<BooleanExpression>& conjuncts);

}  // namespace expressions_detail
