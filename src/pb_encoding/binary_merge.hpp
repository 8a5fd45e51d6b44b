#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/encoder.hpp"

// Encodes an upper-bounded constraint with one unary counter per binary digit
// of the weights, each level merged with the carries of the level below.
class BinaryMerge : public Encoder {
public:
    explicit BinaryMerge(std::shared_ptr<PBConfigClass>& config);

    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    bool estimateIsFormula() const override { return true; }
    using Encoder::encodingValue;

    // Encodes the constraint; a non-zero guard is added to every clause that
    // enforces the bound, so the bound holds only while the guard is false.
    void binary_merge(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                      AuxVarManager& auxvars, int guard);
    void totalizer(const std::vector<int>& inputs, std::vector<int>& outputs,
                   ClauseDatabase& formula, AuxVarManager& auxvars);
    void unary_adder(const std::vector<int>& a, const std::vector<int>& b,
                     std::vector<int>& outputs, ClauseDatabase& formula, AuxVarManager& auxvars);
};
