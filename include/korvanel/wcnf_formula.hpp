#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvanel/clause.hpp"
#include "korvanel/wclause_container.hpp"
#include "korvanel/weight.hpp"

namespace Korvanel {

// An in-memory weighted CNF formula: hard clauses, soft clauses with their
// weights, the largest variable, the largest soft weight and the sum of the
// soft weights (modulo 2^64).
class WcnfFormula : public WClauseContainer {
public:
    using SoftClause = std::pair<uint64_t, Clause>;

    WcnfFormula() = default;
    WcnfFormula(const WcnfFormula&) = default;
    WcnfFormula(WcnfFormula&&) noexcept = default;
    WcnfFormula& operator=(const WcnfFormula&) = default;
    WcnfFormula& operator=(WcnfFormula&&) noexcept = default;
    ~WcnfFormula() override;

    uint64_t max_var() const override;
    void set_minimum_var(uint64_t var) override;
    void add_clause(const Clause& clause, Weight weight) override;
    // Count per soft weight, plus TOP_WEIGHT when there are hard clauses.
    std::unordered_map<Weight, int32_t> num_clauses() const override;
    uint64_t total_weight() const override;

    // Valid until the formula is next modified.
    const std::vector<Clause>& hard_clauses() const noexcept { return hard_; }
    const std::vector<SoftClause>& soft_clauses() const noexcept { return soft_; }
    uint64_t max_weight() const noexcept { return max_weight_; }

    // As CnfFormula::is_feasible over the hard clauses; clause literals are
    // compared by their low 32 bits.
    std::optional<bool> is_feasible(const std::vector<int32_t>& assignment) const;
    // The weight sum (modulo 2^64) of the soft clauses whose literals are all
    // false under the assignment; an empty soft clause always counts.
    uint64_t cost(const std::vector<int32_t>& assignment) const;

private:
    std::vector<Clause> hard_;
    std::vector<SoftClause> soft_;
    uint64_t max_var_ = 0;
    uint64_t max_weight_ = 0;
    uint64_t weight_sum_ = 0;
};

}  // namespace Korvanel
