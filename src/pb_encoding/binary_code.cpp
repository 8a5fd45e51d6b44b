/*
 * Gives each group of literals a Gray code over ceil(log2 g) fresh bit variables, and for every
 * literal of a group adds binary clauses that force its code's bits whenever the literal is true.
 */
#include "pb_encoding/binary_code.hpp"

#include <cmath>

#include "pb_encoding/clause_helpers.hpp"

int32_t ceilLog2(int64_t n) {
    if (n <= 1) return 0;
    return static_cast<int32_t>(std::ceil(std::log2(static_cast<double>(n))));
}

void addBinaryCodeClauses(const std::vector<std::vector<int32_t>>& groups,
                          std::vector<int32_t>& bits, ClauseDatabase& formula,
                          AuxVarManager& auxvars) {
    const int64_t g = static_cast<int64_t>(groups.size());
    const int32_t k = ceilLog2(g);
    bits.clear();
    for (int32_t i = 0; i < k; ++i) bits.push_back(auxvars.getVariable());
    // Groups below pairOwners take codes 2j and 2j+1, whose Gray codes differ only in bit 0, so
    // that bit stays free; e.g. g = 3: k = 2, group 0 gets 00/01 (only bit 1 fixed, to 0), groups
    // 1 and 2 get 11 and 10.
    const int64_t pairOwners = (int64_t{1} << k) - g;
    for (int64_t j = 0; j < g; ++j) {
        const bool ownsPair = j < pairOwners;
        const int64_t code = ownsPair ? 2 * j : 2 * pairOwners + (j - pairOwners);
        const int64_t gray = grayCode(code);
        const int64_t grayNext = grayCode(code + 1);
        for (int32_t i = 0; i < k; ++i) {
            const int64_t bit = (gray >> i) & 1;
            if (ownsPair && bit != ((grayNext >> i) & 1)) continue;
            const int32_t b = bit ? bits[static_cast<size_t>(i)] : -bits[static_cast<size_t>(i)];
            for (int32_t x : groups[static_cast<size_t>(j)]) PBEnc::addClauseOf(formula, {-x, b});
        }
    }
}
