#pragma once

#include <cstdint>
#include <vector>

#include "pb_encoding/pb_constraint.hpp"

// Classification of a normalised constraint.
enum PBTYPE : int32_t { DONTCARE = 0, AMO = 1, AMK = 2, PB = 3 };

// A normalised constraint as the pre-encoder hands it to the encoders:
// distinct variables, positive weights, comparator LEQ or BOTH.
class SimplePBConstraint : public PBEnc::PBConstraint {
public:
    SimplePBConstraint(int64_t max_sum, int64_t max_weight, PBTYPE type,
                       const std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator,
                       int64_t leq, int64_t geq);
    SimplePBConstraint(int64_t max_sum, int64_t max_weight, PBTYPE type,
                       const std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator,
                       int64_t bound);

    PBTYPE getType() const { return type; }
    int64_t getMaxSum() const { return max_sum; }
    int64_t getMaxWeight() const { return max_weight; }

    void print(bool to_stderr = false) const override;
    void printNoNL(bool to_stderr = false) const override;

protected:
    PBTYPE type;
    int64_t max_sum;
    int64_t max_weight;
};
