#include "expressions/pb_clauses.hpp"

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include <korvanel/cnf_formula.hpp>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/checked_arithmetic.hpp"
#include "expressions/flattening.hpp"
#include "expressions/nodes.hpp"
#include "pb_encoding/pb_encoder.hpp"

using namespace expressions_detail;

namespace {

// A negated variable as a node of its own, so that every operation node of
// an encoding of literals is new and used once.
BooleanExpression ownNode(const BooleanExpression& literal) {
    if (literal.index() == 1 && std::get<1>(literal)->operand.index() == 0) {
        return UnaryOperation::create(std::get<1>(literal)->type, std::get<1>(literal)->operand);
    }
    return literal;
}

bool fits32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

std::vector<BooleanExpression> expressions_detail::encodePseudoBooleanClauses(
    const std::vector<std::pair<int64_t, BooleanExpression>>& terms, int64_t bound,
    PbEncoder& encoder, const NewAuxFn& new_aux_fn) {
    const std::vector<BooleanExpression> satisfied;
    const std::vector<BooleanExpression> unsatisfiable{false};
    if (terms.empty()) return bound >= 0 ? satisfied : unsatisfiable;

    std::vector<std::pair<int64_t, const BooleanExpression*>> kept;
    for (const auto& [k, x] : terms) {
        if (x.index() == 4) {
            if (std::get<4>(x)) bound = checkedSubtract(bound, k);
            continue;
        }
        kept.emplace_back(k, &x);
    }
    __int128 smallest = 0;
    __int128 largest = 0;
    for (const auto& term : kept) (term.first < 0 ? smallest : largest) += term.first;
    if (bound < smallest) return unsatisfiable;
    if (bound >= largest) return satisfied;

    // A term too heavy for the encoder whose literal alone would exceed the
    // bound: the literal is false, and the term leaves the sum.
    std::vector<BooleanExpression> forcedFalse;
    size_t keptCount = 0;
    for (const auto& term : kept) {
        if (!fits32(term.first) && term.first > 0 && smallest + term.first > bound) {
            forcedFalse.push_back(*term.second);
            largest -= term.first;
        } else {
            kept[keptCount++] = term;
        }
    }
    kept.resize(keptCount);
    std::vector<BooleanExpression> result;
    if (bound < largest) {
        if (!fits32(bound)) {
            throw std::runtime_error("Pseudo-Boolean bound out of the 32-bit range (" +
                                     std::to_string(bound) + ")");
        }
        IdentifierMap identifiers;
        identifiers.reserve(kept.size());
        std::vector<int64_t> literals;
        std::vector<int32_t> weights;
        for (const auto& [k, x] : kept) {
            if (!fits32(k)) {
                throw std::runtime_error("Pseudo-Boolean coefficient out of the 32-bit range (" +
                                         std::to_string(k) + ")");
            }
            const int64_t number = static_cast<int64_t>(literals.size()) + 1;
            identifiers.emplace(number, *x);
            literals.push_back(number);
            weights.push_back(static_cast<int32_t>(k));
        }
        Korvanel::CnfFormula scratch;
        encoder.encode_weighted(literals, weights, static_cast<int32_t>(bound),
                                Korvanel::PbConstraint::OP::LTE, scratch);
        result.reserve(scratch.clauses().size() + forcedFalse.size());
        for (const Korvanel::Clause& clause : scratch.clauses()) {
            result.push_back(clauseExpression(clause, identifiers, new_aux_fn));
        }
    }
    for (const BooleanExpression& literal : forcedFalse) result.push_back(Not(literal));
    return result;
}

BooleanExpression encodePseudoBooleanConstraint(
    const std::vector<std::pair<int64_t, BooleanExpression>>& terms, int64_t bound,
    PbEncoder& encoder, NewAuxFn new_aux_fn) {
    return leftNestedConjunction(encodePseudoBooleanClauses(terms, bound, encoder, new_aux_fn));
}

BooleanExpression clauseToExpression(const Korvanel::Clause& clause, IdentifierMap& identifiers,
                                     NewAuxFn new_aux_fn) {
    return clauseExpression(clause, identifiers, new_aux_fn);
}

BooleanExpression expressions_detail::clauseExpression(const Korvanel::Clause& clause, IdentifierMap& identifiers,
                                                       const NewAuxFn& new_aux_fn) {
    if (clause.empty()) return false;
    BooleanExpression result;
    bool first = true;
    for (int64_t d : clause) {
        if (d == std::numeric_limits<int64_t>::min()) throw std::runtime_error("Invalid literal in encoding");
        const int64_t variable = d < 0 ? -d : d;
        auto it = identifiers.find(variable);
        if (it == identifiers.end()) {
            it = identifiers.emplace(variable, BooleanExpression{drawAuxiliary(new_aux_fn)}).first;
        }
        BooleanExpression literal = d > 0 ? ownNode(it->second) : Not(it->second);
        result = first ? std::move(literal)
                       : BinaryOperation::create(BinaryOperation::Type::OR, std::move(result), std::move(literal));
        first = false;
    }
    return result;
}
