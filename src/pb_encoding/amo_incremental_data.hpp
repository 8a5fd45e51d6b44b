#pragma once

#include <vector>

#include "pb_encoding/incremental_data.hpp"

// Incremental state of an at-most-one constraint: its literals.
class AMOIncrementalData : public IncrementalData {
public:
    explicit AMOIncrementalData(std::vector<int>& literals) : literals(literals) {}
    // Adds the clause of all literals (at least one is true).
    void encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars,
                      std::vector<int32_t> conditionals) override;
    // Nothing to add: the only tighter upper bound, 0, is handled by the constraint.
    void encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars,
                      std::vector<int32_t> conditionals) override;

private:
    std::vector<int> literals;
};
