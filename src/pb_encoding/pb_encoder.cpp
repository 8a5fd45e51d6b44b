/*
 * Encodes one weighted constraint into a clause container. It first checks the input and builds a
 * fresh configuration and driver. It numbers the auxiliary variables from just above every
 * variable already in use. It turns the strict operators into non-strict bounds and encodes into a
 * flat clause list. It throws if the driver could not encode the constraint, and otherwise copies
 * the clauses into the container in order.
 */
#include "pb_encoding/pb_encoder.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/literal.hpp"
#include "pb_encoding/flat_clause_database.hpp"
#include "pb_encoding/pb2cnf.hpp"
#include "pb_encoding/pb_config_class.hpp"

namespace {

using Korvanel::detail::magnitude;

// Input literals become formula-layer literal nodes, whose variables stay
// below 2^30; auxiliary variables may use the whole positive 32-bit range.
constexpr uint64_t kVariableLimit = uint64_t{1} << 30;
constexpr uint64_t kAuxiliaryLimit = (uint64_t{1} << 31) - 1;

}  // namespace

void PbEncoder::encode_weighted(const std::vector<int64_t>& literals,
                                const std::vector<int32_t>& weights, int32_t bound,
                                Korvanel::PbConstraint::OP op,
                                Korvanel::ClauseContainer& out) const {
    if (literals.size() != weights.size())
        throw std::invalid_argument("Literals and weights must have the same size");
    for (int64_t literal : literals) {
        if (literal == 0) throw std::invalid_argument("Literal 0 is not a valid literal");
        // Inputs become literal nodes, and those need their variable below 2^30. The check also
        // lets the later cast to int32_t keep the value.
        if (magnitude(literal) >= kVariableLimit)
            throw std::invalid_argument("Literal out of range (its variable must be below 2^30): " +
                                        std::to_string(literal));
    }

    auto config = std::make_shared<PBConfigClass>();
    PB2CNF driver(config, nullptr);

    // The first auxiliary variable lies above both the container and the inputs: with max_var 10
    // and literal -15, it is 16.
    uint64_t largest = out.max_var();
    for (int64_t literal : literals) largest = std::max(largest, magnitude(literal));
    // `largest + 1` must still fit a positive int32_t.
    if (largest >= kAuxiliaryLimit)
        throw std::invalid_argument("Container's largest variable leaves no room for auxiliary "
                                    "variables: " + std::to_string(largest));
    const int32_t firstAuxVar = static_cast<int32_t>(largest + 1);

    // What the driver's vector entries (encodeLeq, encodeGeq, encodeBoth) do,
    // with the bound moved for the strict comparisons, but collecting the
    // clauses in one flat list; they are handed over in order afterwards.
    std::vector<PBEnc::WeightedLit> terms;
    terms.reserve(literals.size());
    for (size_t i = 0; i < literals.size(); ++i)
        terms.emplace_back(static_cast<int32_t>(literals[i]), static_cast<int64_t>(weights[i]));
    // The bound is widened first so that b - 1 and b + 1 cannot overflow. For example, LT 5
    // becomes LEQ 4 and GT 5 becomes GEQ 6.
    const int64_t b = bound;
    using OP = Korvanel::PbConstraint::OP;
    std::optional<PBEnc::PBConstraint> constraint;
    switch (op) {
        case OP::LT: constraint.emplace(terms, PBEnc::Comparator::LEQ, b - 1); break;
        case OP::LTE: constraint.emplace(terms, PBEnc::Comparator::LEQ, b); break;
        case OP::GT: constraint.emplace(terms, PBEnc::Comparator::GEQ, b + 1); break;
        case OP::GTE: constraint.emplace(terms, PBEnc::Comparator::GEQ, b); break;
        case OP::EQ: constraint.emplace(terms, PBEnc::Comparator::BOTH, b, b); break;
        default: throw std::invalid_argument("Invalid operator.");
    }
    // The clause database shares the driver's configuration.
    FlatClauseDatabase clauses(config);
    AuxVarManager auxvars(firstAuxVar);
    driver.encode(*constraint, clauses, auxvars);
    // The driver was built for this call, so any failed encoding it counts belongs to this
    // constraint.
    if (driver.getFailedEncodings() > 0)
        throw std::runtime_error("The pseudo-Boolean encoding library could not encode the "
                                 "constraint");

    // One clause object is reused; each flat clause replaces its contents before it is handed to
    // the container.
    Korvanel::Clause clause;
    clauses.forEachClause([&](const int32_t* first, const int32_t* last) {
        clause.assign(first, last);
        out.add_clause(clause);
    });
}
