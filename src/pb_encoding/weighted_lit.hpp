#pragma once

#include <cstdint>

namespace PBEnc {

// A literal (signed DIMACS number) with its integer coefficient.
class WeightedLit {
public:
    int32_t lit = 0;
    int64_t weight = 0;

    WeightedLit() = default;
    WeightedLit(int32_t lit, int64_t weight) : lit(lit), weight(weight) {}
    WeightedLit(const WeightedLit&) = default;
    WeightedLit& operator=(const WeightedLit&) = default;
    virtual ~WeightedLit() = default;

    // Heavier first.
    static bool compVariable_des(const WeightedLit& a, const WeightedLit& b) { return a.weight > b.weight; }
    // Larger variable first, the sign ignored.
    static bool compVariable_des_var(const WeightedLit& a, const WeightedLit& b);
};

}  // namespace PBEnc
