// A plain, obviously correct encoder used by the tests while the encoding
// library's own is absent: one clause per minimal set of literals whose
// weights exceed the bound (small constraints only).
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "pb_encoding/pb_encoder.hpp"

namespace {

using Items = std::vector<std::pair<int64_t, int64_t>>;  // (literal, weight)

// sum <= bound.
void encodeAtMost(const Items& items, int64_t bound, Korvanel::ClauseContainer& out) {
    // Rewrites negative weights: w·l with w < 0 equals |w|·¬l − |w|, so the literal is flipped and
    // |w| added to the bound. For example, −2·a ≤ 0 becomes 2·¬a ≤ 2.
    Items positive;
    for (auto [literal, weight] : items) {
        if (weight == 0) continue;
        if (weight < 0) {
            literal = -literal;
            weight = -weight;
            bound += weight;
        }
        positive.emplace_back(literal, weight);
    }
    // All weights are now nonnegative, so a negative bound cannot be met. The empty clause makes
    // the encoding unsatisfiable.
    if (bound < 0) {
        out.add_clause({});
        return;
    }
    // Every nonempty subset is enumerated, so the cost is 2^n; 16 literals give 65535 subsets.
    if (positive.size() > 16) throw std::invalid_argument("stand-in encoder: constraint too large");
    const uint32_t n = static_cast<uint32_t>(positive.size());
    for (uint32_t set = 1; set < (1u << n); ++set) {
        int64_t sum = 0;
        int64_t lightest = INT64_MAX;
        for (uint32_t i = 0; i < n; ++i) {
            if ((set >> i) & 1) {
                sum += positive[i].second;
                lightest = std::min(lightest, positive[i].second);
            }
        }
        // Keeps subsets over the bound that drop back within it when their lightest item is
        // removed. For weights 2 and 3 with bound 4: {2,3} sums to 5, which exceeds 4, and 5 − 2 =
        // 3 ≤ 4, so it is kept. The singletons are skipped.
        if (sum <= bound || sum - lightest > bound) continue;  // not a minimal violation
        Korvanel::Clause clause;
        for (uint32_t i = 0; i < n; ++i) {
            // The clause forbids every literal of the violating set being true together.
            if ((set >> i) & 1) clause.push_back(-positive[i].first);
        }
        out.add_clause(clause);
    }
}

}  // namespace

// Every operator is reduced to ≤. A lower bound uses negated weights, since sum ≥ b holds exactly
// when −sum ≤ −b. Strict operators shift the bound by one, and EQ is encoded as both directions.
void PbEncoder::encode_weighted(const std::vector<int64_t>& literals, const std::vector<int32_t>& weights,
                                int32_t bound, Korvanel::PbConstraint::OP op,
                                Korvanel::ClauseContainer& out) const {
    if (literals.size() != weights.size()) {
        throw std::invalid_argument("Literals and weights must have the same size");
    }
    Items items;
    Items negated;
    for (size_t i = 0; i < literals.size(); ++i) {
        items.emplace_back(literals[i], weights[i]);
        // Negating in int64_t keeps −INT32_MIN from overflowing.
        negated.emplace_back(literals[i], -int64_t{weights[i]});
    }
    using OP = Korvanel::PbConstraint::OP;
    switch (op) {
        case OP::LTE: encodeAtMost(items, bound, out); break;
        case OP::LT: encodeAtMost(items, int64_t{bound} - 1, out); break;
        case OP::GTE: encodeAtMost(negated, -int64_t{bound}, out); break;
        case OP::GT: encodeAtMost(negated, -int64_t{bound} - 1, out); break;
        case OP::EQ:
            encodeAtMost(items, bound, out);
            encodeAtMost(negated, -int64_t{bound}, out);
            break;
        // Any other operator value is rejected before anything is added.
        default: throw std::invalid_argument("Invalid operator.");
    }
}
