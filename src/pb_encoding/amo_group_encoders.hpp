#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/amo_encoders.hpp"

// At-most-one encoders built from smaller ones: bimander, commander, k-product.

class Bimander_amo_encoding : public Encoder {
public:
    explicit Bimander_amo_encoding(std::shared_ptr<PBConfigClass>& config);
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars);

private:
    int32_t groupCount(int32_t n) const;

    std::vector<int32_t> literals_;
    std::vector<std::vector<int32_t>> groups_;
    std::vector<int32_t> bits_;
    int32_t k_ = 0;
    int32_t m_ = 0;
    int32_t u_ = 0;
    int32_t g_ = 0;
    Naive_amo_encoder naive_;
};

class commander_encoding : public Encoder {
public:
    explicit commander_encoding(std::shared_ptr<PBConfigClass>& config);
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars, bool atLeastOne);
    void encode_non_recursive(std::vector<int32_t>& literals, ClauseDatabase& formula,
                              AuxVarManager& auxvars);

private:
    Naive_amo_encoder naive_;
    int32_t groupSize_;
    std::vector<int32_t> currentGroup_;
    std::vector<int32_t> nextLevel_;
    std::vector<int32_t> currentLevel_;
};

class k_Product : public Encoder {
public:
    explicit k_Product(std::shared_ptr<PBConfigClass>& config);
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars);
    void encode_non_recursive(std::vector<int32_t>& literals, ClauseDatabase& formula,
                              AuxVarManager& auxvars);

private:
    Naive_amo_encoder naive_;
    int32_t minSize_;
    int32_t k_;
    std::vector<int32_t> literals_;
};
