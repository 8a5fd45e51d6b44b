/*
 * Base defaults: incremental encoding does nothing and declines with -1, the bounded estimate
 * ignores its bound, and the cost is the clause count.
 */
#include "pb_encoding/encoder.hpp"

void Encoder::encode(const std::shared_ptr<IncSimplePBConstraint>&, ClauseDatabase&, AuxVarManager&) {}

int64_t Encoder::encodingValue(const std::shared_ptr<IncSimplePBConstraint>&) { return -1; }

int64_t Encoder::encodingValueBelow(const SimplePBConstraint& constraint, int64_t) {
    return encodingValue(constraint);
}

int64_t Encoder::valueFunction(int64_t numClauses, int64_t) const { return numClauses; }
