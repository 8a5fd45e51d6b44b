#pragma once

#include "pb_encoding/incremental_data.hpp"

// Incremental state of a constraint the pre-encoder settled (its sum is 0).
class IncrementalDontCare : public IncrementalData {
public:
    IncrementalDontCare() = default;
    void encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars,
                      std::vector<int32_t> conditionals) override;
    void encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars,
                      std::vector<int32_t> conditionals) override;
};
