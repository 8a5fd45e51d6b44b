#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pb_encoding/encoder.hpp"

// At-most-one encoders: pairwise, nested, sequential and binary.

// The steps every at-most-one encoder shares: conditionals active, optional
// announcement, the literal list, the exactly-one clause when asked, the
// encoder's own clauses, conditionals removed.
void encodeAmoFrame(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                    const PBConfigClass& config, const char* announcement,
                    std::vector<int32_t>& literals, bool addExactlyOneClause,
                    const std::function<void()>& encodeLiterals);

// True when the constraint also demands at least one true literal.
bool isExactlyOne(const SimplePBConstraint& constraint);

class Naive_amo_encoder : public Encoder {
public:
    explicit Naive_amo_encoder(std::shared_ptr<PBConfigClass>& config);
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula);

private:
    std::vector<int32_t> literals_;
};

class AMO_Encoder : public Encoder {
public:
    explicit AMO_Encoder(std::shared_ptr<PBConfigClass>& config);
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars);
    void encodeEq(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                  AuxVarManager& auxvars);
    int64_t clauseCount(int32_t n);

private:
    std::vector<int32_t> literals_;
    int64_t splits_ = 0;
};

class BDD_Seq_Amo : public Encoder {
public:
    explicit BDD_Seq_Amo(std::shared_ptr<PBConfigClass>& config);
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars);

private:
    std::vector<int32_t> literals_;
    std::vector<int32_t> chain_;
};

class Binary_AMO_Encoder : public Encoder {
public:
    explicit Binary_AMO_Encoder(std::shared_ptr<PBConfigClass>& config);
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    void encode_intern(std::vector<int32_t>& literals, ClauseDatabase& formula,
                       AuxVarManager& auxvars);

private:
    std::vector<int32_t> literals_;
    std::vector<int32_t> bits_;
    int32_t k_ = 0;
    int32_t m_ = 0;
    int32_t u_ = 0;
};

// Gray code of c.
inline int64_t grayCode(int64_t c) { return c ^ (c >> 1); }

// ceil(log2 n) in double precision, 0 for n <= 1.
int32_t ceilLog2(int64_t n);

// Clauses tying every literal of a group to the bit pattern of its code(s):
// groups 0 .. m-g-1 own two codes and are tied only on the bits the two
// Gray codes share, the rest own one code each.
void addBinaryCodeClauses(const std::vector<std::vector<int32_t>>& groups,
                          const std::vector<int32_t>& bits, ClauseDatabase& formula);
