/*
 * Gives ClauseContainer its default bodies: add_clauses forwards to add_clause, and optional
 * operations throw UnsupportedMethodException naming themselves.
 */
#include "korvanel/clause_container.hpp"

#include "core/unsupported_method.hpp"

namespace Korvanel {

ClauseContainer::~ClauseContainer() = default;

void ClauseContainer::add_clauses(const std::vector<Clause>& clauses) {
    // Adds in order; if add_clause throws, earlier clauses stay added.
    for (const Clause& clause : clauses) add_clause(clause);
}

int32_t ClauseContainer::num_clauses() const { detail::throw_unsupported("num_clauses"); }

ClauseContainer* ClauseContainer::clone() { detail::throw_unsupported("clone"); }

void ClauseContainer::add_lit(int64_t) { detail::throw_unsupported("add_lit"); }

}  // namespace Korvanel
