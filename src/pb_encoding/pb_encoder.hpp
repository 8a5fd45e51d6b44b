#pragma once

#include <cstdint>
#include <vector>

#include <korvanel/clause_container.hpp>
#include <korvanel/pb_constraint.hpp>

#include "pb_encoding/flat_clauses.hpp"

// The door from the rest of the system into the encoding library: encodes
// "sum of weights of the true literals <op> bound" into clauses delivered to
// a clause container.
class PbEncoder {
public:
    void encode_weighted(const std::vector<int64_t>& literals,
                         const std::vector<int32_t>& weights,
                         int32_t bound,
                         Korvanel::PbConstraint::OP op,
                         Korvanel::ClauseContainer& out) const;

    // The same clauses as encode_weighted into a container whose largest
    // variable is `max_var`, handed over in the encoder's own flat list.
    FlatClauses encode_weighted_flat(const std::vector<int64_t>& literals,
                                     const std::vector<int32_t>& weights,
                                     int32_t bound,
                                     Korvanel::PbConstraint::OP op,
                                     uint64_t max_var) const;
};
