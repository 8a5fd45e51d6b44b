#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/encoder.hpp"
#include "pb_encoding/flat_hash_map.hpp"

// Encodes a constraint as a decision diagram over its literals, heaviest
// first; every node is a literal implying its two children.
class BDD_Encoder : public Encoder {
public:
    struct build_data {
        int64_t remainingSum = 0;
        int64_t sum = 0;
        int result = 0;
        int low = 0;
        int high = 0;
    };

    explicit BDD_Encoder(std::shared_ptr<PBConfigClass>& config);

    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars) override;
    using Encoder::encode;
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    using Encoder::encodingValue;
    // The trial encoding stops once its count can no longer stay below bound.
    int64_t encodingValueBelow(const SimplePBConstraint& constraint, int64_t bound) override;

    bool wasToBig() const { return tooBig; }

    void bddEncode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                   AuxVarManager& auxvars, bool unlimited, int64_t budget);
    void iterativeEncoding(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                           AuxVarManager& auxvars, bool unlimited, int64_t budget);
    // The unlimited diagram of an upper-bounded constraint; built with the
    // same explicit stack, so deep diagrams cannot exhaust the call stack.
    void recusiveEncoding(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                          AuxVarManager& auxvars);

private:
    // A node by (literal, partial sum) and by (literal, high child, low child).
    struct SumKey {
        int literal;
        int64_t sum;
        bool operator==(const SumKey& o) const { return literal == o.literal && sum == o.sum; }
        uint64_t hash() const { return PBEnc::hashWords(static_cast<uint64_t>(sum), static_cast<uint32_t>(literal)); }
    };
    struct ChildrenKey {
        int literal, high, low;
        bool operator==(const ChildrenKey& o) const {
            return literal == o.literal && high == o.high && low == o.low;
        }
        uint64_t hash() const {
            return PBEnc::hashWords(static_cast<uint32_t>(literal), static_cast<uint32_t>(high),
                                    static_cast<uint32_t>(low));
        }
    };

    // The clause count of a trial encoding into a counting database, -1 when
    // it runs out of budget (clauses beyond the diagram's two unit clauses).
    int64_t trialEncoding(const SimplePBConstraint& constraint, int64_t budget);

    bool tooBig = false;
    std::vector<build_data> buildStack;
    PBEnc::FlatHashMap<SumKey, int> nodeMemo;
    PBEnc::FlatHashMap<ChildrenKey, int> nodeTable;
    int64_t limit = 0;
    int trueLiteral = 0;
    std::vector<PBEnc::WeightedLit> sortedLiterals;
};
