/*
 * Declares the composite at-most-one encoders. Each owns a Naive_amo_encoder for its pairwise
 * sub-lists and keeps member vectors that are reused across calls. The config values each one
 * needs are read at construction.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/amo_encoders.hpp"

// At-most-one encoders built from smaller ones: bimander, commander, k-product.

class Bimander_amo_encoding : public AmoEncoder {
public:
    explicit Bimander_amo_encoding(std::shared_ptr<PBConfigClass>& config);
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    bool estimateIsFormula() const override { return true; }
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars) override;

private:
    // Number of groups for n literals under the configured mode; never below 1.
    int32_t groupCount(int32_t n) const;

    // Partition of the last call's literals; it is reassigned on each call.
    std::vector<std::vector<int32_t>> groups_;
    std::vector<int32_t> bits_;
    Naive_amo_encoder naive_;
};

class commander_encoding : public AmoEncoder {
public:
    explicit commander_encoding(std::shared_ptr<PBConfigClass>& config);
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    bool estimateIsFormula() const override { return true; }
    // atLeastOne: also demand one true literal, through the commander variables.
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars, bool atLeastOne);
    // Plain at-most-one: calls the four-argument version with atLeastOne false.
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars) override;
    // Pairwise clauses over one group.
    void encode_non_recursive(std::vector<int32_t>& literals, ClauseDatabase& formula,
                              AuxVarManager& auxvars);

private:
    // Adds the at-least-one part itself (atLeastOne above).
    void encodeLiterals(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                        AuxVarManager& auxvars) override;

    Naive_amo_encoder naive_;
    // Copied from config at construction, while encodingValue reads config->commander_group_size
    // directly.
    int32_t groupSize_;
    std::vector<int32_t> currentGroup_;
    // Collects the negated commanders of a pass; it is swapped into the caller's list.
    std::vector<int32_t> nextLevel_;
};

class k_Product : public AmoEncoder {
public:
    explicit k_Product(std::shared_ptr<PBConfigClass>& config);
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    // With k = 2 the estimate is a formula, otherwise a trial encoding.
    bool estimateIsFormula() const override;
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars) override;
    // Pairwise encoding for lists shorter than minSize_.
    void encode_non_recursive(std::vector<int32_t>& literals, ClauseDatabase& formula,
                              AuxVarManager& auxvars);

private:
    Naive_amo_encoder naive_;
    int32_t minSize_;
    // Values below 2 act as 2 in encode_intern, while estimateIsFormula and encodingValue test
    // config->k_product_k directly.
    int32_t k_;
};
