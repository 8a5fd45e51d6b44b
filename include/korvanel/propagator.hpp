#pragma once

#include <cstdint>
#include <vector>

#include "korvanel/clause.hpp"
#include "korvanel/plugin.hpp"

namespace Korvanel {

// An external propagator that keeps its own state alongside a SAT solver's.
class Propagator : public Plugin {
public:
    ~Propagator() override;

    virtual void on_assignment(const std::vector<int64_t>& lits) = 0;
    virtual void on_new_decision_level() = 0;
    virtual void on_backtrack(uint64_t new_level) = 0;
    virtual bool check_found_model(const std::vector<int64_t>& model) = 0;
    // Default: 0, no suggestion.
    virtual int64_t decide();
    // Default: nothing to propagate.
    virtual std::vector<int64_t> propagate();
    // Default: an empty clause.
    virtual Clause get_reason_clause(int64_t propagated_lit);
    virtual bool has_external_clause() = 0;
    virtual Clause get_external_clause() = 0;
};

}  // namespace Korvanel
