#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "korvanel/clause.hpp"
#include "korvanel/clause_container.hpp"

namespace Korvanel {

// An in-memory CNF formula: the clauses exactly as added, in order, and the
// largest variable seen.
class CnfFormula : public ClauseContainer {
public:
    CnfFormula() = default;
    CnfFormula(const CnfFormula&) = default;
    CnfFormula(CnfFormula&&) noexcept = default;
    CnfFormula& operator=(const CnfFormula&) = default;
    CnfFormula& operator=(CnfFormula&&) noexcept = default;
    ~CnfFormula() override;

    uint64_t max_var() const override;
    void set_minimum_var(uint64_t var) override;
    void add_clause(const Clause& clause) override;
    // The number of stored clauses, truncated to 32 bits.
    int32_t num_clauses() const override;
    CnfFormula* clone() override;

    // Valid until the formula is next modified.
    const std::vector<Clause>& clauses() const noexcept { return clauses_; }

    // true: every clause has a true literal; false: some clause is empty or has
    // only false literals; nothing: otherwise. A literal present together with
    // its negation counts as true.
    std::optional<bool> is_feasible(const std::vector<int64_t>& assignment) const;

private:
    std::vector<Clause> clauses_;
    uint64_t max_var_ = 0;
};

}  // namespace Korvanel
