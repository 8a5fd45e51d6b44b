#pragma once

#include <cstdint>
#include <memory>

#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/inc_simple_pb_constraint.hpp"
#include "pb_encoding/pb_config_class.hpp"
#include "pb_encoding/simple_pb_constraint.hpp"

// Base of every encoder. Derived classes that override one overload of
// encode/encodingValue should add `using Encoder::encode;` and
// `using Encoder::encodingValue;` to keep the other visible.
class Encoder {
public:
    explicit Encoder(std::shared_ptr<PBConfigClass>& config) : config(config) {}
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    virtual ~Encoder() = default;

    virtual void encode(const SimplePBConstraint& constraint, ClauseDatabase& formula, AuxVarManager& auxvars) = 0;
    // Incremental form; does nothing by default.
    virtual void encode(const std::shared_ptr<IncSimplePBConstraint>& constraint, ClauseDatabase& formula,
                        AuxVarManager& auxvars);
    // Predicted clause count; negative: the encoder declines the constraint.
    virtual int64_t encodingValue(const SimplePBConstraint& constraint) = 0;
    // Incremental form; -1 by default.
    virtual int64_t encodingValue(const std::shared_ptr<IncSimplePBConstraint>& constraint);
    // encodingValue(constraint) when that lies in [0, bound); otherwise some
    // value outside that range. A best-of choice asks this with the value a
    // candidate must stay below to win, so that a trial encoding can stop as
    // soon as it reaches it.
    virtual int64_t encodingValueBelow(const SimplePBConstraint& constraint, int64_t bound);
    // Whether encodingValue(constraint) is a formula of the constraint: no
    // trial encoding, nothing printed, nothing left behind that could change
    // a later result. A best-of choice may then ask it ahead of its turn.
    virtual bool estimateIsFormula() const { return false; }

    // The cost measure of every estimate: the clause count.
    int64_t valueFunction(int64_t numClauses, int64_t numAuxVars) const;

protected:
    std::shared_ptr<PBConfigClass> config;
};
