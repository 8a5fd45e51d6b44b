/*
 * Stores copies of clauses in order, tracking the largest variable; feasibility checks go through
 * a set-based Assignment.
 */
#include "korvanel/cnf_formula.hpp"

#include <algorithm>

#include "core/assignment.hpp"
#include "core/literal.hpp"

namespace Korvanel {

CnfFormula::~CnfFormula() = default;

uint64_t CnfFormula::max_var() const { return max_var_; }

// Only raises the bound: a maximum of 5 stays 5 after set_minimum_var(3).
void CnfFormula::set_minimum_var(uint64_t var) { max_var_ = std::max(max_var_, var); }

void CnfFormula::add_clause(const Clause& clause) {
    // The maximum is computed first and stored after push_back, so a throwing push_back leaves
    // max_var_ unchanged.
    uint64_t largest = max_var_;
    for (int64_t lit : clause) largest = std::max(largest, detail::magnitude(lit));
    clauses_.push_back(clause);
    max_var_ = largest;
}

int32_t CnfFormula::num_clauses() const { return static_cast<int32_t>(clauses_.size()); }

CnfFormula* CnfFormula::clone() { return new CnfFormula(*this); }

std::optional<bool> CnfFormula::is_feasible(const std::vector<int64_t>& assignment) const {
    // Narrowing to int64_t compares literals unchanged.
    return detail::Assignment(assignment).satisfies_all<int64_t>(clauses_);
}

}  // namespace Korvanel
