#pragma once

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "pb_encoding/encoder.hpp"
#include "pb_encoding/incremental_data.hpp"

namespace PBEnc {
// Bit length of x: 0 for 0, else floor(log2 x) + 1.
int ld64(uint64_t x);
}  // namespace PBEnc

// Encodes a constraint with a binary adder network over the bits of the
// weights and compares the resulting sum bits with the bound.
class AdderEncoding : public Encoder {
public:
    // Sum bits of an incremental encoding, for later tighter bounds.
    class AdderIncData : public IncrementalData {
    public:
        explicit AdderIncData(std::vector<int> sumBits);
        void encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxVars,
                          std::vector<int32_t> conditionals) override;
        void encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxVars,
                          std::vector<int32_t> conditionals) override;

    private:
        std::vector<int> boundBits;
        std::vector<int> sumBits;
    };

    explicit AdderEncoding(std::shared_ptr<PBConfigClass>& config);

    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    void encode(const std::shared_ptr<IncSimplePBConstraint>& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    int64_t encodingValue(const std::shared_ptr<IncSimplePBConstraint>& constraint) override;
    bool estimateIsFormula() const override { return true; }

    int HA_sum(int a, int b);
    int HA_carry(int a, int b);
    int FA_sum(int a, int b, int c);
    int FA_carry(int a, int b, int c);
    void FA_extra(int carry, int sum, int a, int b, int c);
    void adderTree(std::vector<std::queue<int>>& buckets, std::vector<int>& result);
    void resultIsEqual(std::vector<int>& xs, std::vector<int>& ys);

    static void numToBits(std::vector<int>& bits, int64_t n, int64_t number);
    static void lessThanOrEqual(std::vector<int>& xs, std::vector<int>& ys,
                                ClauseDatabase& formula);

    // Sum bits of the last encoding, least significant first.
    const std::vector<int>& getSumBits() const { return sumBits; }

private:
    bool incrementalMode = false;
    std::vector<int> sumBits;
    ClauseDatabase* clauseDatabase = nullptr;
    AuxVarManager* auxVarManager = nullptr;
};
