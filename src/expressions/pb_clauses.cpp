#include "expressions/pb_clauses.hpp"

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include <korvanel/cnf_formula.hpp>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/checked_arithmetic.hpp"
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

BooleanExpression encodePseudoBooleanConstraint(
    const std::vector<std::pair<int64_t, BooleanExpression>>& terms, int64_t bound,
    PbEncoder& encoder, NewAuxFn new_aux_fn) {
    if (terms.empty()) return bound >= 0;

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
    if (bound < smallest) return false;
    if (bound >= largest) return true;

    // A term too heavy for the encoder whose literal alone would exceed the
    // bound: the literal is false, and the term leaves the sum.
    std::vector<BooleanExpression> forcedFalse;
    for (auto it = kept.begin(); it != kept.end();) {
        if (!fits32(it->first) && it->first > 0 && smallest + it->first > bound) {
            forcedFalse.push_back(*it->second);
            largest -= it->first;
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
    BooleanExpression result = true;
    if (bound >= largest) {
        result = true;
    } else {
        if (!fits32(bound)) {
            throw std::runtime_error("Pseudo-Boolean bound out of the 32-bit range (" +
                                     std::to_string(bound) + ")");
        }
        IdentifierMap identifiers;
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
        const std::vector<Korvanel::Clause>& clauses = scratch.clauses();
        if (!clauses.empty()) {
            result = clauseToExpression(clauses.front(), identifiers, new_aux_fn);
            for (size_t i = 1; i < clauses.size(); ++i) {
                result = And(result, clauseToExpression(clauses[i], identifiers, new_aux_fn));
            }
        }
    }
    for (const BooleanExpression& literal : forcedFalse) {
        const BooleanExpression unit = Not(literal);
        result = result == BooleanExpression{true} ? unit : And(result, unit);
    }
    return result;
}

BooleanExpression clauseToExpression(const Korvanel::Clause& clause, IdentifierMap& identifiers,
                                     NewAuxFn new_aux_fn) {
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
        result = first ? std::move(literal) : Or(result, literal);
        first = false;
    }
    return result;
}
