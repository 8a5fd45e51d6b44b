#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <korvanel/clause.hpp>

#include "expressions/expression.hpp"

class PbEncoder;

// Variable numbers of one encoding and the expressions they stand for.
using IdentifierMap = std::unordered_map<int64_t, BooleanExpression>;

// Encodes sum of k * x over the terms <= bound into a CNF expression over
// the terms' literals and fresh auxiliaries. A bound below the smallest
// reachable sum gives false, one at or above the largest gives true, without
// encoding; otherwise a coefficient or bound outside 32 bits is a runtime error.
BooleanExpression encodePseudoBooleanConstraint(
    const std::vector<std::pair<int64_t, BooleanExpression>>& terms, int64_t bound,
    PbEncoder& encoder, NewAuxFn new_aux_fn);

// One encoder clause as a left-nested disjunction; numbers absent from the
// map get a fresh auxiliary, recorded for the later clauses. A negated
// variable in the map is used as a new node at each positive occurrence.
BooleanExpression clauseToExpression(const Korvanel::Clause& clause, IdentifierMap& identifiers,
                                     NewAuxFn new_aux_fn);
