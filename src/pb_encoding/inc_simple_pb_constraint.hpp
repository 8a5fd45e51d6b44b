#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/incremental_data.hpp"
#include "pb_encoding/simple_pb_constraint.hpp"
#include "pb_encoding/wide_int.hpp"

class AuxVarManager;
class ClauseDatabase;

// A normalised constraint of the incremental entries: remembers the
// constant its normalisation added to the bounds (which may need more than
// 64 bits) and the encoder's state.
class IncSimplePBConstraint : public SimplePBConstraint {
public:
    IncSimplePBConstraint(int64_t maxSum, int64_t maxWeight, PBEnc::WideInt offset, PBTYPE type,
                          std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator, int64_t leq,
                          int64_t geq);
    IncSimplePBConstraint(int64_t maxSum, int64_t maxWeight, PBEnc::WideInt offset, PBTYPE type,
                          std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator, int64_t leq);

    void setIncrementalData(std::shared_ptr<IncrementalData> data) { incremental_data = std::move(data); }
    const std::shared_ptr<IncrementalData>& getIncrementalData() const { return incremental_data; }
    PBEnc::WideInt getNormalizedOffset() const { return normalized_offset; }
    int64_t getInitLeq() const { return init_leq; }
    int64_t getInitGeq() const { return init_geq; }

    // Tighten the bound (given before normalisation). Throws std::logic_error
    // when an encoding step needs incremental data that was never attached.
    void encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars);
    void encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars);

private:
    PBEnc::WideInt normalized_offset;
    int64_t init_leq;
    int64_t init_geq;
    std::shared_ptr<IncrementalData> incremental_data;
};
