#pragma once

#include <cstdint>
#include <vector>

#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/clause_database.hpp"

// Binary (Gray) codes that tell groups of literals apart.

// Gray code of c.
inline int64_t grayCode(int64_t c) { return c ^ (c >> 1); }

// ceil(log2 n) in double precision, 0 for n <= 1.
int32_t ceilLog2(int64_t n);

// Draws ceil(log2 g) fresh bit variables into `bits` (g groups) and adds the
// clauses tying every literal of a group to the bit pattern of its code(s):
// groups 0 .. m-g-1 (m = 2^bits) own two codes and are tied only on the bits
// the two Gray codes share, the rest own one code each.
void addBinaryCodeClauses(const std::vector<std::vector<int32_t>>& groups,
                          std::vector<int32_t>& bits, ClauseDatabase& formula,
                          AuxVarManager& auxvars);
