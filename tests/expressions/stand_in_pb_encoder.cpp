// A plain, obviously correct encoder used by the tests while the encoding
// library's own is absent: a weighted counter with one variable per item and
// partial sum.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "pb_encoding/pb_encoder.hpp"

namespace {

using Items = std::vector<std::pair<int64_t, int64_t>>;  // (literal, weight)

// sum <= bound over items with positive weights.
void encodeAtMost(Items items, int64_t bound, Korvanel::ClauseContainer& out, int64_t& next) {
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
    if (bound < 0) {
        out.add_clause({});
        return;
    }
    int64_t total = 0;
    for (const auto& item : positive) total += item.second;
    if (total <= bound) return;
    // reach[j - 1]: the sum of the items so far is at least j, for j = 1 .. bound + 1.
    std::vector<int64_t> previous;
    for (const auto& [literal, weight] : positive) {
        std::vector<int64_t> reach;
        for (int64_t j = 1; j <= bound + 1; ++j) {
            const int64_t s = next++;
            reach.push_back(s);
            if (!previous.empty()) out.add_clause({-previous[j - 1], s});
            if (j <= weight) {
                out.add_clause({-literal, s});
            } else if (!previous.empty()) {
                out.add_clause({-literal, -previous[j - weight - 1], s});
            }
        }
        previous = std::move(reach);
    }
    out.add_clause({-previous.back()});
}

}  // namespace

void PbEncoder::encode_weighted(const std::vector<int64_t>& literals, const std::vector<int32_t>& weights,
                                int32_t bound, Korvanel::PbConstraint::OP op,
                                Korvanel::ClauseContainer& out) const {
    if (literals.size() != weights.size()) {
        throw std::invalid_argument("Literals and weights must have the same size");
    }
    int64_t next = static_cast<int64_t>(out.max_var());
    for (int64_t literal : literals) next = std::max(next, std::llabs(literal));
    ++next;
    Items items;
    Items negated;
    for (size_t i = 0; i < literals.size(); ++i) {
        items.emplace_back(literals[i], weights[i]);
        negated.emplace_back(literals[i], -int64_t{weights[i]});
    }
    using OP = Korvanel::PbConstraint::OP;
    switch (op) {
        case OP::LTE: encodeAtMost(items, bound, out, next); break;
        case OP::LT: encodeAtMost(items, int64_t{bound} - 1, out, next); break;
        case OP::GTE: encodeAtMost(negated, -int64_t{bound}, out, next); break;
        case OP::GT: encodeAtMost(negated, -int64_t{bound} - 1, out, next); break;
        case OP::EQ:
            encodeAtMost(items, bound, out, next);
            encodeAtMost(negated, -int64_t{bound}, out, next);
            break;
        default: throw std::invalid_argument("Invalid operator.");
    }
}
