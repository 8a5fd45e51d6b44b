#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "pb_encoding/encoder.hpp"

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
    bool tooBig = false;
    std::vector<build_data> buildStack;
    std::map<std::pair<int, int64_t>, int> nodeMemo;
    std::map<std::tuple<int, int, int>, int> nodeTable;
    int64_t limit = 0;
    int trueLiteral = 0;
    std::vector<PBEnc::WeightedLit> sortedLiterals;
};
