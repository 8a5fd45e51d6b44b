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

// modref with a fixed generator, as a CnfTransformer. add_to_container
// recognises it and adds the clauses without building their conjunction.
struct FullCnfTransformer {
    NewAuxFn new_aux_fn;

    BooleanExpression operator()(const BooleanExpression& expression) const { return modref(expression, new_aux_fn); }
};

namespace expressions_detail {

class CnfGroupSink;

// Hands the CNF groups of an expression to a sink, as modref makes them.
void modrefCollectGroups(const BooleanExpression& expression, const NewAuxFn& new_aux_fn, CnfGroupSink& sink);

}  // namespace expressions_detail
