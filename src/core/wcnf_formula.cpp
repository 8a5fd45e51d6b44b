/*
 * Keeps hard clauses and weighted soft clauses apart. As clauses arrive, it updates the largest
 * variable, the weight sum and the largest weight, then judges assignments against the stored
 * clauses.
 */
#include "korvanel/wcnf_formula.hpp"

#include <algorithm>

#include "core/assignment.hpp"
#include "core/literal.hpp"

namespace Korvanel {

WcnfFormula::~WcnfFormula() = default;

uint64_t WcnfFormula::max_var() const { return max_var_; }

// Can only raise max_var_, never lower it.
void WcnfFormula::set_minimum_var(uint64_t var) { max_var_ = std::max(max_var_, var); }

void WcnfFormula::add_clause(const Clause& clause, Weight weight) {
    uint64_t largest = max_var_;
    for (int64_t lit : clause) largest = std::max(largest, detail::magnitude(lit));
    if (is_hard(weight)) {
        hard_.push_back(clause);
    } else {
        const uint64_t w = std::get<0>(weight);
        soft_.emplace_back(w, clause);
        weight_sum_ += w;
        max_weight_ = std::max(max_weight_, w);
    }
    // max_var_ is written only after the clause is stored, so a throwing push leaves the bound
    // unchanged.
    max_var_ = largest;
}

std::unordered_map<Weight, int32_t> WcnfFormula::num_clauses() const {
    std::unordered_map<Weight, int32_t> counts;
    for (const SoftClause& soft : soft_) ++counts[Weight(std::in_place_index<0>, soft.first)];
    // Hard clauses are counted under TOP_WEIGHT, and only when there are any. Each soft weight
    // gets its own key: soft weights 2, 2, 5 give {2: 2, 5: 1}.
    if (!hard_.empty()) counts[Weight(SPECIAL_WEIGHTS::TOP_WEIGHT)] = static_cast<int32_t>(hard_.size());
    return counts;
}

uint64_t WcnfFormula::total_weight() const { return weight_sum_; }

std::optional<bool> WcnfFormula::is_feasible(const std::vector<int32_t>& assignment) const {
    return detail::Assignment(assignment).satisfies_all<int32_t>(hard_);
}

uint64_t WcnfFormula::cost(const std::vector<int32_t>& assignment) const {
    const detail::Assignment truth(assignment);
    uint64_t sum = 0;
    for (const SoftClause& soft : soft_) {
        // Only a FALSIFIED clause adds its weight; any other state costs nothing.
        if (truth.evaluate<int32_t>(soft.second) == detail::ClauseState::FALSIFIED) sum += soft.first;
    }
    return sum;
}

}  // namespace Korvanel
