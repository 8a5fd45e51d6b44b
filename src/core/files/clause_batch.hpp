#pragma once

#include "korvanel/clause.hpp"
#include "korvanel/clause_container.hpp"
#include "korvanel/wclause_container.hpp"
#include "korvanel/weight.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvanel::dimacs::detail {

// Clauses read but not yet delivered: their literals in one run, where each
// clause ends and, for WCNF, its weight.
class ClauseBatch {
public:
    void add(const Clause& clause) {
        literals_.insert(literals_.end(), clause.begin(), clause.end());
        ends_.push_back(literals_.size());
    }

    void add(const Clause& clause, const Weight& weight) {
        add(clause);
        weights_.push_back(weight);
    }

    bool full() const noexcept { return literals_.size() >= kLiterals || ends_.size() >= kClauses; }
    bool empty() const noexcept { return ends_.empty(); }
    void clear() noexcept;

    // Passes every clause, in order, to the container's add_clause.
    void deliverTo(ClauseContainer& container) const;
    void deliverTo(WClauseContainer& container) const;

private:
    static constexpr std::size_t kLiterals = std::size_t{1} << 17;
    static constexpr std::size_t kClauses = std::size_t{1} << 15;

    template <typename Deliver>
    void forEachClause(Deliver&& deliver) const;

    std::vector<std::int64_t> literals_;
    std::vector<std::size_t> ends_;
    std::vector<Weight> weights_;
};

}  // namespace Korvanel::dimacs::detail
