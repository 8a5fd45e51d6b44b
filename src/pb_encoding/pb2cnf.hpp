#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pb_encoding/adder_encoding.hpp"
#include "pb_encoding/amo_encoders.hpp"
#include "pb_encoding/amo_group_encoders.hpp"
#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/bdd_encoder.hpp"
#include "pb_encoding/binary_merge.hpp"
#include "pb_encoding/card_encoding.hpp"
#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/inc_pb_constraint.hpp"
#include "pb_encoding/pb_config_class.hpp"
#include "pb_encoding/pb_constraint.hpp"
#include "pb_encoding/pre_encoder.hpp"
#include "pb_encoding/sorting_networks.hpp"
#include "pb_encoding/statistic.hpp"
#include "pb_encoding/swc_encoder.hpp"

// The driver of the encoding library: pre-encodes a constraint and hands it
// to the encoder that the configuration names, or to the cheapest candidate.
class PB2CNF {
public:
    // With a null stats the driver keeps a record of its own.
    PB2CNF(std::shared_ptr<PBConfigClass>& config, statistic* stats = nullptr);
    PB2CNF();
    PB2CNF(const PB2CNF&) = delete;
    PB2CNF& operator=(const PB2CNF&) = delete;
    virtual ~PB2CNF();

    void encode(const PBEnc::PBConstraint& constraint, ClauseDatabase& formula,
                AuxVarManager& auxvars);

    // Vector entries: the clauses are appended to `formula`, fresh variables
    // numbered from firstAuxVar; the result is the largest variable handed out.
    int32_t encodeLeq(const std::vector<int64_t>& weights, const std::vector<int32_t>& literals,
                      int64_t leq, std::vector<std::vector<int32_t>>& formula, int32_t firstAuxVar);
    int32_t encodeGeq(const std::vector<int64_t>& weights, const std::vector<int32_t>& literals,
                      int64_t geq, std::vector<std::vector<int32_t>>& formula, int32_t firstAuxVar);
    int32_t encodeBoth(const std::vector<int64_t>& weights, const std::vector<int32_t>& literals,
                       int64_t leq, int64_t geq, std::vector<std::vector<int32_t>>& formula,
                       int32_t firstAuxVar);
    int32_t encodeAtMostK(const std::vector<int32_t>& literals, int64_t k,
                          std::vector<std::vector<int32_t>>& formula, int32_t firstAuxVar);
    int32_t encodeAtLeastK(const std::vector<int32_t>& literals, int64_t k,
                           std::vector<std::vector<int32_t>>& formula, int32_t firstAuxVar);

    // Incremental entries: the constraint is encoded so that its bounds can
    // later be tightened through IncPBConstraint::encodeNewLeq/encodeNewGeq.
    void encodeIncInital(IncPBConstraint& constraint, ClauseDatabase& formula,
                         AuxVarManager& auxvars);
    void encode_inc_amk(std::shared_ptr<IncSimplePBConstraint> constraint,
                        IncPBConstraint& original, ClauseDatabase& formula, AuxVarManager& auxvars);
    void encode_inc_pb(std::shared_ptr<IncSimplePBConstraint> constraint,
                       IncPBConstraint& original, ClauseDatabase& formula, AuxVarManager& auxvars);
    void encode_inc_with_adder(std::shared_ptr<IncSimplePBConstraint> constraint,
                               ClauseDatabase& formula, AuxVarManager& auxvars);
    void encode_inc_with_swc(std::shared_ptr<IncSimplePBConstraint> constraint,
                             ClauseDatabase& formula, AuxVarManager& auxvars);
    void encode_inc_with_card(std::shared_ptr<IncSimplePBConstraint> constraint,
                              ClauseDatabase& formula, AuxVarManager& auxvars);

    // Inner steps.
    void encode_pb(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                   AuxVarManager& auxvars);
    void encode_amk(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                    AuxVarManager& auxvars);
    void encode_amo(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                    AuxVarManager& auxvars);
    // Encodes with the candidate of smallest non-negative estimate (the
    // earlier one on ties); false when every candidate declines.
    bool encodeWithBestEncoder(const std::vector<Encoder*>& candidates,
                               const SimplePBConstraint& constraint, ClauseDatabase& formula,
                               AuxVarManager& auxvars);
    bool encodeWithBestEncoder(const std::vector<Encoder*>& candidates,
                               const std::shared_ptr<IncSimplePBConstraint>& constraint,
                               ClauseDatabase& formula, AuxVarManager& auxvars);
    void encode_with_bdd(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                         AuxVarManager& auxvars);
    void encode_with_swc(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                         AuxVarManager& auxvars);
    void encode_with_card(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                          AuxVarManager& auxvars);
    void encode_with_adder(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                           AuxVarManager& auxvars);
    void encode_with_binary_merge(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                  AuxVarManager& auxvars);

    // Number of constraints that no encoder took (each reported by the two
    // diagnostic lines) since the driver was built.
    int64_t getFailedEncodings() const { return failedEncodings; }

private:
    PB2CNF(std::shared_ptr<PBConfigClass> ownConfig, std::shared_ptr<PBConfigClass> config,
           statistic* stats);
    void reportNoEncoder(const SimplePBConstraint& constraint);
    // What the encoders get: the pre-encoded constraint, its weights scaled
    // when approximating; `silently`: nothing written, counted or printed.
    SimplePBConstraint preEncode(const PBEnc::PBConstraint& constraint, ClauseDatabase& formula, bool silently);
    // The encoders that encode_inc_amk and encode_inc_pb hand a constraint to.
    Encoder& incrementalAmkEncoder(const std::shared_ptr<IncSimplePBConstraint>& constraint);
    Encoder& incrementalPbEncoder(const std::shared_ptr<IncSimplePBConstraint>& constraint);
    int32_t encodeVector(const std::vector<int64_t>& weights, const std::vector<int32_t>& literals,
                         PBEnc::Comparator comparator, int64_t leq, int64_t geq,
                         std::vector<std::vector<int32_t>>& formula, int32_t firstAuxVar);

    std::shared_ptr<PBConfigClass> defaultConfig;
    PreEncoder preEncoder;
    std::shared_ptr<PBConfigClass> config;
    BDD_Encoder bdd;
    AdderEncoding adder;
    AMO_Encoder amo;
    Binary_AMO_Encoder binaryAmo;
    k_Product kProduct;
    commander_encoding commander;
    Naive_amo_encoder naive;
    Bimander_amo_encoding bimander;
    BDD_Seq_Amo bddSeqAmo;
    CardEncoding card;
    SortingNetworks sortingNetworks;
    BinaryMerge binaryMerge;
    SWC_Encoder swc;
    std::unique_ptr<statistic> ownedStats;  // when no record is given
    statistic* stats;
    int64_t failedEncodings = 0;
};
