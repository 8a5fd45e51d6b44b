#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pb_encoding/encoder.hpp"
#include "pb_encoding/formula_class.hpp"

// Encodes a general constraint as a formula of mixed-radix sorting networks,
// which the clause database clausifies.
class SortingNetworks : public Encoder {
public:
    explicit SortingNetworks(std::shared_ptr<PBConfigClass>& config);

    using Encoder::encode;
    using Encoder::encodingValue;
    void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula, AuxVarManager& auxvars) override;
    // max_clauses_per_constraint - 1; -1 (declined) for a constraint over a
    // variable of 2^30 or more, or one that no base brings below 2^31 - 1
    // sorter inputs.
    int64_t encodingValue(const SimplePBConstraint& constraint) override;
    bool estimateIsFormula() const override { return true; }

    // The formula that holds exactly when the (pre-encoded) constraint holds.
    std::shared_ptr<FormulaClass> buildConstraint(const SimplePBConstraint& constraint);
    // The base (least significant radix first) that buildConstraint uses for
    // these weights; `cost` receives its number of sorter inputs, 2^31 - 1
    // when no base keeps it below that.
    std::vector<int32_t> chooseBase(const std::vector<int64_t>& weights, int32_t& cost);
    // Depth-first search for the mixed-radix base with the fewest sorter inputs.
    void optimizeBase(std::vector<int64_t>& seq, int32_t carry, int32_t cost, std::vector<int32_t>& base,
                      int32_t& bestCost, std::vector<int32_t>& bestBase);

    const std::vector<int>& getPrimes() const { return primes; }

private:
    // (carry, cost) pairs already searched, by the product of the radices
    // taken since the search's root (which fixes the remaining weights).
    using SearchedStates = std::unordered_map<uint64_t, std::vector<std::pair<int32_t, int32_t>>>;

    void searchBase(const std::vector<std::pair<int64_t, int64_t>>& seq, int32_t carry, int32_t cost, uint64_t product,
                    std::vector<int32_t>& base, int32_t& bestCost, std::vector<int32_t>& bestBase,
                    SearchedStates& searched);

    // chooseBase, remembering the last weights searched (the estimate and
    // the encoding of one constraint then search once).
    const std::vector<int32_t>& cachedBase(const std::vector<int64_t>& weights, int32_t& cost);

    std::vector<int> primes;
    std::vector<int64_t> searchedWeights;
    std::vector<int32_t> searchedBase;
    int32_t searchedCost = -1;
};
