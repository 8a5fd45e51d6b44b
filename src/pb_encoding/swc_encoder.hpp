#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/encoder.hpp"
#include "pb_encoding/incremental_data.hpp"

// Sequential weight counter: s[i][j] means the weighted sum of the first i
// literals is at least j.
class SWC_Encoder : public Encoder {
public:
    // Keeps the top row s[n][1..k] for later tightening.
    class SWCIncData : public IncrementalData {
    public:
        explicit SWCIncData(std::vector<int>& outputs) : outputs(outputs) {}
        void encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars,
                          std::vector<int32_t> conditionals) override;
        void encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars,
                          std::vector<int32_t> conditionals) override;
        const std::vector<int>& getOutputs() const { return outputs; }

    private:
        std::vector<int> outputs;
    };

    explicit SWC_Encoder(std::shared_ptr<PBConfigClass> config);

    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula, AuxVarManager& auxvars) override;
    void encode(const std::shared_ptr<IncSimplePBConstraint>& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    int64_t encodingValue(const std::shared_ptr<IncSimplePBConstraint>& constraint) override;
    bool estimateIsFormula() const override { return true; }

    // Throws std::length_error when the constraint's counter table would need
    // more than 2^31 - 1 variables.
    static void refuseIfTableTooLarge(const SimplePBConstraint& constraint);

    void encode_intern(const SimplePBConstraint& constraint, ClauseDatabase& formula, AuxVarManager& auxvars,
                       bool complete = false);

private:
    std::vector<int> outputs;
    bool incremental_mode = false;
};
