#pragma once

#include <string>
#include <utility>
#include <vector>

#include "expressions/expression.hpp"

// Any expression over AND, OR, NOT, IF, IFF, constants and linear
// comparisons to plain CNF. Comparisons and non-literal summands are named
// by auxiliaries whose definitions take the direction in which the
// auxiliary occurs in the clauses made so far (none when it does not occur).
BooleanExpression modref(const BooleanExpression& expression, NewAuxFn new_aux_fn);

// Appends the CNF groups of an expression to a clause list, as modref does.
void modrefCollectClauses(const BooleanExpression& expression, NewAuxFn new_aux_fn,
                          std::vector<BooleanExpression>& clauses);

// Whether a variable occurs positively and negatively in a list of CNF groups.
std::pair<bool, bool> variablePolarities(const std::vector<BooleanExpression>& expressions,
                                         const std::string& name);
