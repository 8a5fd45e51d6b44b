#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/encoder.hpp"
#include "pb_encoding/incremental_data.hpp"

// Encodes an at-most-k constraint (all weights 1) with a partial sorter whose
// output for the bound is forbidden (or, for a lower bound, demanded).
class CardEncoding : public Encoder {
public:
    // Sorter outputs of an incremental encoding, for later tighter bounds.
    class CardIncData : public IncrementalData {
    public:
        explicit CardIncData(std::vector<int>& outputs);
        void encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxVars,
                          std::vector<int32_t> conditionals) override;
        void encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxVars,
                          std::vector<int32_t> conditionals) override;

    private:
        std::vector<int> outputs;
    };

    explicit CardEncoding(std::shared_ptr<PBConfigClass>& config);

    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    void encode(const std::shared_ptr<IncSimplePBConstraint>& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    int64_t encodingValue(const std::shared_ptr<IncSimplePBConstraint>& constraint) override;
};
