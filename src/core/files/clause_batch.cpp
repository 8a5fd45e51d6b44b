/*
 * Buffers clauses as one flat run of literals plus the end offset of each clause, then hands them
 * out in order. forEachClause rebuilds each clause from that run, and the two deliverTo overloads
 * pass it to a plain or weighted container.
 */
#include "core/files/clause_batch.hpp"

namespace Korvanel::dimacs::detail {

void ClauseBatch::clear() noexcept {
    literals_.clear();
    ends_.clear();
    weights_.clear();
}

template <typename Deliver>
void ClauseBatch::forEachClause(Deliver&& deliver) const {
    Clause clause;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        // Each clause spans from the previous end to its own. For example, ends 3 and 5 give
        // literals [0,3) and then [3,5).
        clause.assign(literals_.begin() + static_cast<std::ptrdiff_t>(begin),
                      literals_.begin() + static_cast<std::ptrdiff_t>(ends_[i]));
        deliver(clause, i);
        begin = ends_[i];
    }
}

void ClauseBatch::deliverTo(ClauseContainer& container) const {
    forEachClause([&](const Clause& clause, std::size_t) { container.add_clause(clause); });
}

void ClauseBatch::deliverTo(WClauseContainer& container) const {
    // weights_[i] belongs to the i-th clause only when every clause came through the weighted add.
    forEachClause([&](const Clause& clause, std::size_t i) { container.add_clause(clause, weights_[i]); });
}

}  // namespace Korvanel::dimacs::detail
