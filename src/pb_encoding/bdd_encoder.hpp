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
        // Whether the child was made while this frame was open (so that no
        // node finished before it can have that child).
        bool newLow = false;
        bool newHigh = false;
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
    // The construction proper, on the state that bddEncode prepares.
    void iterativeEncoding(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                           AuxVarManager& auxvars, bool unlimited, int64_t budget);
    // The unlimited diagram of an upper-bounded constraint; built with the
    // same explicit stack, so deep diagrams cannot exhaust the call stack.
    void recusiveEncoding(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                          AuxVarManager& auxvars);

private:
    // A literal's nodes by partial sum and by (high child, low child). Each
    // distinct literal has its own tables, so that the nodes of one level
    // stay together in memory.
    struct SumKey {
        int64_t sum;
        bool operator==(const SumKey& o) const { return sum == o.sum; }
        uint64_t hash() const { return static_cast<uint64_t>(sum); }
    };
    struct ChildrenKey {
        int high, low;
        bool operator==(const ChildrenKey& o) const { return high == o.high && low == o.low; }
        uint64_t hash() const {
            return PBEnc::hashWords(static_cast<uint32_t>(high), static_cast<uint32_t>(low));
        }
    };
    struct LiteralTables {
        PBEnc::FlatHashMap<SumKey, int> bySum;
        PBEnc::FlatHashMap<ChildrenKey, int> byChildren;
    };

    // The state of a new construction: limit, literals heaviest first, tables.
    void prepare(const SimplePBConstraint& constraint);
    // Empties the node tables and gives every distinct literal of
    // sortedLiterals its own (tableOf maps a position to them).
    void resetTables();
    // The clause count of a trial encoding into a counting database, -1 when
    // it runs out of budget (clauses beyond the diagram's two unit clauses).
    int64_t trialEncoding(const SimplePBConstraint& constraint, int64_t budget);
    // Builds the diagram, writing its variables and clauses to the sink;
    // returns the root, or 0 when the budget ran out.
    template <typename Sink>
    int buildDiagram(const SimplePBConstraint& constraint, Sink& sink, bool unlimited, int64_t budget);

    bool tooBig = false;
    std::vector<build_data> buildStack;
    std::vector<LiteralTables> tables;
    std::vector<uint32_t> tableOf;
    int64_t limit = 0;
    int trueLiteral = 0;
    std::vector<PBEnc::WeightedLit> sortedLiterals;
};
