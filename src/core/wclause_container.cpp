/*
 * Default WClauseContainer behaviour: bulk adding forwards to add_clause. Counting, weighing,
 * cloning and building clauses literal by literal throw UnsupportedMethodException until
 * overridden.
 */
#include "korvanel/wclause_container.hpp"

#include "core/unsupported_method.hpp"

namespace Korvanel {

using detail::throw_unsupported;

WClauseContainer::~WClauseContainer() = default;

void WClauseContainer::add_clauses(const std::vector<Clause>& clauses, Weight weight) {
    // Every clause gets the same weight; an empty list adds nothing.
    for (const Clause& clause : clauses) add_clause(clause, weight);
}

std::unordered_map<Weight, int32_t> WClauseContainer::num_clauses() const { throw_unsupported("num_clauses"); }
uint64_t WClauseContainer::total_weight() const { throw_unsupported("total_weight"); }
WClauseContainer* WClauseContainer::clone() { throw_unsupported("clone"); }
void WClauseContainer::add_weight(Weight) { throw_unsupported("add_weight"); }
void WClauseContainer::add_lit(int64_t) { throw_unsupported("add_lit"); }
void WClauseContainer::add_soft_lit(int64_t, uint64_t) { throw_unsupported("add_soft_lit"); }

}  // namespace Korvanel
