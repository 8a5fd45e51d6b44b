#pragma once

#include "expressions/expression.hpp"

// NNF+ to CNF+ by distributing OR over AND; adds no variable, may grow
// exponentially.
BooleanExpression nnfPlusToCnfPlus(const BooleanExpression& expression);

// NNF+ to CNF+, distributing only over a literal and otherwise naming a
// conjunction by a fresh auxiliary whose defining equivalence is converted
// and conjoined on the right, in the order the auxiliaries were drawn.
BooleanExpression nnfPlusToCnfPlusTseitin(const BooleanExpression& expression, NewAuxFn new_aux_fn);
