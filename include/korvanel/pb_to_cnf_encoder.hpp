#pragma once

#include <memory>

#include "korvanel/clause_container.hpp"
#include "korvanel/pb_constraint.hpp"
#include "korvanel/plugin.hpp"

namespace Korvanel {

// Encodes pseudo-Boolean constraints into the clauses of a container.
class PbToCnfEncoder : public Plugin {
public:
    // The opaque state an incremental encoder carries from one call to the next.
    class ContextState {
    public:
        virtual ~ContextState();
    };

    ~PbToCnfEncoder() override;

    // Takes ownership of `context` (from this encoder's previous call, or empty)
    // and returns the state for the next call (or empty).
    virtual std::unique_ptr<ContextState> encode(const PbConstraint& constraint,
                                                 ClauseContainer& container,
                                                 std::unique_ptr<ContextState> context) = 0;
};

}  // namespace Korvanel
