/*
 * Appends each clause's literals to one flat array and records where the clause ends. Meanwhile it
 * keeps max_var as the largest absolute literal seen, or any larger bound that has been set.
 */
#include "expressions/flat_clause_list.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace expressions_detail {

// Only raises the bound; a smaller var leaves max_var as it is.
void FlatClauseList::set_minimum_var(uint64_t var) { max_var_ = std::max(max_var_, var); }

void FlatClauseList::add_clause(const Korvanel::Clause& clause) {
    uint64_t largest = max_var_;
    for (int64_t literal : clause) {
        // Excluding the int32 minimum keeps every stored literal's negation inside 32 bits.
        if (literal <= std::numeric_limits<int32_t>::min() || literal > std::numeric_limits<int32_t>::max()) {
            throw std::runtime_error("Invalid literal in encoding");
        }
        largest = std::max<uint64_t>(largest, literal < 0 ? -literal : literal);
    }
    literals_.insert(literals_.end(), clause.begin(), clause.end());
    ends_.push_back(literals_.size());
    // The list changes only after every literal has passed the check, so a rejected clause leaves
    // the list as it was.
    max_var_ = largest;
}

}  // namespace expressions_detail
