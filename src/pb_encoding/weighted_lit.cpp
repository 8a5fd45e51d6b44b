/*
 * Sorts by descending variable number; llabs widens, so INT32_MIN has a representable magnitude.
 */
#include "pb_encoding/weighted_lit.hpp"

#include <cstdlib>

namespace PBEnc {

bool WeightedLit::compVariable_des_var(const WeightedLit& a, const WeightedLit& b) {
    return std::llabs(a.lit) > std::llabs(b.lit);
}

}  // namespace PBEnc
