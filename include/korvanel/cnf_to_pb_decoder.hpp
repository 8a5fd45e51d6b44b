#pragma once

#include <cstdint>
#include <vector>

#include "korvanel/clause_container.hpp"
#include "korvanel/pb_constraint.hpp"
#include "korvanel/plugin.hpp"

namespace Korvanel {

// Recognises pseudo-Boolean constraints in the clauses of a container.
class CnfToPbDecoder : public Plugin {
public:
    ~CnfToPbDecoder() override;

    virtual std::vector<PbConstraint> decode(ClauseContainer& container,
                                             const std::vector<int64_t>& target_lits) = 0;
};

}  // namespace Korvanel
