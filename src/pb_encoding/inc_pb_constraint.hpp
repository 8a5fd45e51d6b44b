#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/inc_simple_pb_constraint.hpp"
#include "pb_encoding/pb_constraint.hpp"

class AuxVarManager;
class ClauseDatabase;

// A constraint that is encoded once and then tightened.
class IncPBConstraint {
public:
    IncPBConstraint();
    IncPBConstraint(const std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator, int64_t leq,
                    int64_t geq);
    // The bound is the upper bound of LEQ, the lower bound of GEQ and both
    // bounds of BOTH.
    IncPBConstraint(const std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comparator, int64_t bound);
    virtual ~IncPBConstraint() = default;

    int32_t getN() const { return static_cast<int32_t>(weighted_literals.size()); }
    const std::vector<PBEnc::WeightedLit>& getWeightedLiterals() const { return weighted_literals; }
    std::vector<PBEnc::WeightedLit>& getWeightedLiterals() { return weighted_literals; }
    int64_t getLeq() const { return leq; }
    int64_t getGeq() const { return geq; }
    PBEnc::Comparator getComparator() const { return comparator; }
    void setComparator(PBEnc::Comparator c) { comparator = c; }
    const std::vector<int32_t>& getConditionals() const { return conditionals; }
    void addConditional(int32_t lit) { conditionals.push_back(lit); }
    void addConditionals(std::vector<int32_t> lits);
    void clearConditionals() { conditionals.clear(); }

    PBEnc::PBConstraint getNonIncConstraint() const;
    IncPBConstraint getLeqConstraint() const;
    IncPBConstraint getGeqConstraint() const;

    std::shared_ptr<IncSimplePBConstraint> getIncSimplePBConstraint() const { return inc_simple_pb_constraint; }
    void setIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> c) { inc_simple_pb_constraint = std::move(c); }
    void setLeqIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> c);
    void setGeqIncSimplePBConstraint(std::shared_ptr<IncSimplePBConstraint> c);
    bool isDualEncoded() const { return is_dual_encoded; }

    // Tighten the bounds. Throws std::invalid_argument for a lower bound on a
    // LEQ constraint or an upper bound on a GEQ one, and std::logic_error
    // before the first encoding.
    void encodeNewLeq(int64_t newLeq, ClauseDatabase& formula, AuxVarManager& auxvars);
    void encodeNewGeq(int64_t newGeq, ClauseDatabase& formula, AuxVarManager& auxvars);

    void print() const;

private:
    int64_t leq = 0;
    int64_t geq = 0;
    int64_t init_leq = 0;
    int64_t init_geq = 0;
    std::vector<PBEnc::WeightedLit> weighted_literals;
    PBEnc::Comparator comparator = PBEnc::BOTH;
    std::shared_ptr<IncSimplePBConstraint> inc_simple_pb_constraint;
    bool is_dual_encoded = false;
    std::shared_ptr<IncSimplePBConstraint> leq_inc_simple_pb_constraint;
    std::shared_ptr<IncSimplePBConstraint> geq_inc_simple_pb_constraint;
    std::vector<int32_t> conditionals;
};
