#pragma once

#include <cstdint>
#include <vector>

class AuxVarManager;
class ClauseDatabase;

// State an incremental encoder keeps for a constraint so that its bound can
// later be tightened with a few clauses.
class IncrementalData {
public:
    IncrementalData() = default;
    IncrementalData(const IncrementalData&) = delete;
    IncrementalData& operator=(const IncrementalData&) = delete;
    virtual ~IncrementalData() = default;

    virtual void encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars,
                              std::vector<int32_t> conditionals) = 0;
    virtual void encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars,
                              std::vector<int32_t> conditionals) = 0;
};
