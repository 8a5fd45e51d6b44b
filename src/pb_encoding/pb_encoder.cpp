#include "pb_encoding/pb_encoder.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/literal.hpp"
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
        if (magnitude(literal) >= kVariableLimit)
            throw std::invalid_argument("Literal out of range (its variable must be below 2^30): " +
                                        std::to_string(literal));
    }

    auto config = std::make_shared<PBConfigClass>();
    PB2CNF driver(config, nullptr);

    uint64_t largest = out.max_var();
    for (int64_t literal : literals) largest = std::max(largest, magnitude(literal));
    if (largest >= kAuxiliaryLimit)
        throw std::invalid_argument("Container's largest variable leaves no room for auxiliary "
                                    "variables: " + std::to_string(largest));
    const int32_t firstAuxVar = static_cast<int32_t>(largest + 1);

    std::vector<int64_t> libraryWeights(weights.begin(), weights.end());
    std::vector<int32_t> libraryLiterals;
    libraryLiterals.reserve(literals.size());
    for (int64_t literal : literals) libraryLiterals.push_back(static_cast<int32_t>(literal));

    const int64_t b = bound;
    std::vector<std::vector<int32_t>> clauses;
    using OP = Korvanel::PbConstraint::OP;
    switch (op) {
        case OP::LT:
            driver.encodeLeq(libraryWeights, libraryLiterals, b - 1, clauses, firstAuxVar);
            break;
        case OP::LTE:
            driver.encodeLeq(libraryWeights, libraryLiterals, b, clauses, firstAuxVar);
            break;
        case OP::GT:
            driver.encodeGeq(libraryWeights, libraryLiterals, b + 1, clauses, firstAuxVar);
            break;
        case OP::GTE:
            driver.encodeGeq(libraryWeights, libraryLiterals, b, clauses, firstAuxVar);
            break;
        case OP::EQ:
            driver.encodeBoth(libraryWeights, libraryLiterals, b, b, clauses, firstAuxVar);
            break;
        default: throw std::invalid_argument("Invalid operator.");
    }
    if (driver.getFailedEncodings() > 0)
        throw std::runtime_error("The pseudo-Boolean encoding library could not encode the "
                                 "constraint");

    Korvanel::Clause clause;
    for (const auto& libraryClause : clauses) {
        clause.assign(libraryClause.begin(), libraryClause.end());
        out.add_clause(clause);
    }
}
