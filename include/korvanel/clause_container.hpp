#pragma once

#include <cstdint>
#include <vector>

#include "korvanel/clause.hpp"
#include "korvanel/plugin.hpp"

namespace Korvanel {

// A sink of clauses over DIMACS variables.
class ClauseContainer : public Plugin {
public:
    ~ClauseContainer() override;

    virtual uint64_t max_var() const = 0;
    virtual void set_minimum_var(uint64_t var) = 0;
    virtual void add_clause(const Clause& clause) = 0;
    // Default: add_clause for each clause, in order.
    virtual void add_clauses(const std::vector<Clause>& clauses);
    virtual int32_t num_clauses() const;
    // A new copy owned by the caller.
    virtual ClauseContainer* clone();
    // Each non-zero literal extends the pending clause; 0 commits it.
    virtual void add_lit(int64_t lit);
};

}  // namespace Korvanel
