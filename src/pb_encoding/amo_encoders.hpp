/*
 * Declares the four basic at-most-one encoders on top of AmoEncoder. Each overrides encode_intern
 * with its clause scheme and encodingValue with a closed clause count, and reports that count as a
 * formula. The using declarations keep the inherited encodingValue overloads visible next to each
 * override.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/amo_encoder_base.hpp"
#include "pb_encoding/binary_code.hpp"

// At-most-one encoders: pairwise, nested, sequential and binary.

class Naive_amo_encoder : public AmoEncoder {
public:
    explicit Naive_amo_encoder(std::shared_ptr<PBConfigClass>& config);
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    bool estimateIsFormula() const override { return true; }
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars) override;
    // Overload without an AuxVarManager, since pairwise clauses need no new variables; the
    // composite encoders call it on their sub-lists.
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula);
};

class AMO_Encoder : public AmoEncoder {
public:
    explicit AMO_Encoder(std::shared_ptr<PBConfigClass>& config);
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    bool estimateIsFormula() const override { return true; }
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars) override;
    // Adds only the clause over all the constraint's literals.
    void encodeEq(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                  AuxVarManager& auxvars);
    // Returns the number of clauses encode_intern adds for n literals; it reads no member state.
    int64_t clauseCount(int32_t n);
};

class BDD_Seq_Amo : public AmoEncoder {
public:
    explicit BDD_Seq_Amo(std::shared_ptr<PBConfigClass>& config);
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    bool estimateIsFormula() const override { return true; }
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars) override;

private:
    // Holds the chain variables of the last call; it is cleared and refilled each time.
    std::vector<int32_t> chain_;
};

class Binary_AMO_Encoder : public AmoEncoder {
public:
    explicit Binary_AMO_Encoder(std::shared_ptr<PBConfigClass>& config);
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    bool estimateIsFormula() const override { return true; }
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars) override;

private:
    // Storage passed to addBinaryCodeClauses on every call.
    std::vector<int32_t> bits_;
};
