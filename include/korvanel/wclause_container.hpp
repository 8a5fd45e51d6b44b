#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "korvanel/clause.hpp"
#include "korvanel/plugin.hpp"
#include "korvanel/weight.hpp"

namespace Korvanel {

// A sink of weighted clauses; a clause with a SPECIAL_WEIGHTS weight is hard.
class WClauseContainer : public Plugin {
public:
    ~WClauseContainer() override;

    virtual uint64_t max_var() const = 0;
    virtual void set_minimum_var(uint64_t var) = 0;
    virtual void add_clause(const Clause& clause, Weight weight) = 0;
    // Default: add_clause for each clause with the same weight, in order.
    virtual void add_clauses(const std::vector<Clause>& clauses, Weight weight);
    virtual std::unordered_map<Weight, int32_t> num_clauses() const;
    // The sum of the soft weights.
    virtual uint64_t total_weight() const;
    // A new copy owned by the caller.
    virtual WClauseContainer* clone();
    // The weight of the next clause added literal by literal.
    virtual void add_weight(Weight weight);
    virtual void add_lit(int64_t lit);
    virtual void add_soft_lit(int64_t lit, uint64_t weight);
};

}  // namespace Korvanel
