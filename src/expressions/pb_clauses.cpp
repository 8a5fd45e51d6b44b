/*
 * Turns pseudo-Boolean encodings into expression trees: encoder clauses become left-nested
 * disjunctions of literals, joined by a left-nested conjunction.
 */
#include "expressions/pb_clauses.hpp"

#include <limits>
#include <stdexcept>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/encoded_clauses.hpp"
#include "expressions/flattening.hpp"
#include "expressions/nodes.hpp"

using namespace expressions_detail;

BooleanExpression encodePseudoBooleanConstraint(
    const std::vector<std::pair<int64_t, BooleanExpression>>& terms, int64_t bound,
    PbEncoder& encoder, NewAuxFn new_aux_fn) {
    return leftNestedConjunction(
        EncodedClauses::encode(terms, bound, encoder, new_aux_fn, AuxiliaryForm::Nodes).clauseExpressions());
}

BooleanExpression clauseToExpression(const Korvanel::Clause& clause, IdentifierMap& identifiers,
                                     NewAuxFn new_aux_fn) {
    // An empty clause is unsatisfiable, hence the constant false.
    if (clause.empty()) return false;
    BooleanExpression result;
    bool first = true;
    for (int64_t d : clause) {
        // The minimum cannot be negated in 64 bits, so it has no variable number.
        if (d == std::numeric_limits<int64_t>::min()) throw std::runtime_error("Invalid literal in encoding");
        const int64_t variable = d < 0 ? -d : d;
        auto it = identifiers.find(variable);
        if (it == identifiers.end()) {
            it = identifiers.emplace(variable, BooleanExpression{drawAuxiliary(new_aux_fn)}).first;
        }
        BooleanExpression literal = d > 0 ? ownLiteralNode(it->second) : Not(it->second);
        // The first literal starts the disjunction and each later one is ORed onto it, so a, b, c
        // gives Or(Or(a, b), c).
        result = first ? std::move(literal)
                       : BinaryOperation::create(BinaryOperation::Type::OR, std::move(result), std::move(literal));
        first = false;
    }
    return result;
}
