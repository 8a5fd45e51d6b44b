/*
 * Turns pseudo-Boolean constraints into clauses. Each constraint first goes through the
 * pre-encoder, which yields a normalised constraint typed as at-most-one, at-most-k or general. It
 * is then sent to the encoder that the shared configuration names, or to the winner of a best-of
 * rule over encoder estimates. The vector entries wrap a plain clause list and an
 * auxiliary-variable manager around the same path. The incremental entries pre-encode into an
 * IncSimplePBConstraint, pick encoders through their own selectors, and attach the incremental
 * state here for at-most-one and settled results.
 */
#include "pb_encoding/pb2cnf.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>

#include "pb_encoding/amo_incremental_data.hpp"
#include "pb_encoding/incremental_dont_care.hpp"
#include "pb_encoding/vector_clause_database.hpp"

namespace {

std::vector<PBEnc::WeightedLit> pairUp(const std::vector<int64_t>& weights,
                                       const std::vector<int32_t>& literals) {
    std::vector<PBEnc::WeightedLit> result;
    result.reserve(literals.size());
    // Indexes weights by the literals' positions, so the caller must check that the sizes agree,
    // as encodeVector does.
    for (size_t i = 0; i < literals.size(); ++i) result.emplace_back(literals[i], weights[i]);
    return result;
}

// A candidate's estimate where only a value below `bound` can change the
// choice: exact below it, anything outside [0, bound) otherwise.
int64_t estimateBelow(Encoder& candidate, const SimplePBConstraint& constraint, int64_t bound) {
    return candidate.encodingValueBelow(constraint, bound);
}
int64_t estimateBelow(Encoder& candidate, const std::shared_ptr<IncSimplePBConstraint>& constraint,
                      int64_t) {
    // This overload has no bounded form and ignores the bound; a full estimate meets the same
    // contract.
    return candidate.encodingValue(constraint);
}

// Whether the candidate's estimate may be asked ahead of its turn.
bool estimateIsFormula(const Encoder& candidate, const SimplePBConstraint&) {
    return candidate.estimateIsFormula();
}
// Incremental estimates are never asked ahead, so chooseBest asks them strictly in list order.
bool estimateIsFormula(const Encoder&, const std::shared_ptr<IncSimplePBConstraint>&) { return false; }

// The best-of rule over either overload of encodingValue/encode: the first
// candidate with the smallest non-negative estimate wins. Each estimate is
// asked once; those that are formulas are asked first, and the others in
// list order, each with the bound below which it could still win: below the
// best estimate before it and not above any formula estimate after it. A
// trial encoding can then stop as soon as its count reaches that bound.
template <typename Constraint>
Encoder* chooseBest(const std::vector<Encoder*>& candidates, const Constraint& constraint) {
    constexpr int64_t kNoBound = std::numeric_limits<int64_t>::max();
    const size_t n = candidates.size();
    // The formula estimates, and from each position on the smallest of them.
    std::vector<int64_t> known(n, -1);
    std::vector<int64_t> smallestFrom(n + 1, kNoBound);
    // Walked backwards so that smallestFrom[i] is the least non-negative formula estimate at
    // position i or later, or kNoBound when there is none; a negative estimate marks a candidate
    // that cannot encode and is left out.
    for (size_t i = n; i-- > 0;) {
        smallestFrom[i] = smallestFrom[i + 1];
        if (!estimateIsFormula(*candidates[i], constraint)) continue;
        known[i] = candidates[i]->encodingValue(constraint);
        if (known[i] >= 0) smallestFrom[i] = std::min(smallestFrom[i], known[i]);
    }
    Encoder* best = nullptr;
    int64_t value = -1;
    for (size_t i = 0; i < n; ++i) {
        // A tie with a later estimate goes to this candidate.
        int64_t bound = smallestFrom[i + 1] == kNoBound ? kNoBound : smallestFrom[i + 1] + 1;
        if (value >= 0) bound = std::min(bound, value);
        int64_t v = known[i];
        // With no finite bound the plain estimate is asked; otherwise the bounded one is asked,
        // and any result it gives at or above the bound is only good enough to be rejected by the
        // next check.
        if (!estimateIsFormula(*candidates[i], constraint))
            v = bound == kNoBound ? candidates[i]->encodingValue(constraint)
                                  : estimateBelow(*candidates[i], constraint, bound);
        if (v < 0 || v >= bound) continue;
        best = candidates[i];
        value = v;
    }
    return best;
}

template <typename Constraint>
bool encodeWithBest(const std::vector<Encoder*>& candidates, const Constraint& constraint,
                    ClauseDatabase& formula, AuxVarManager& auxvars) {
    Encoder* best = chooseBest(candidates, constraint);
    // encode runs only on the winner; false means no candidate gave a non-negative estimate.
    if (best == nullptr) return false;
    best->encode(constraint, formula, auxvars);
    return true;
}

// Whether the counter's table for what the pre-encoding leaves of these
// literals could need more than 2^31 - 1 variables: it has a row per literal
// left and a column per unit of the bound, which is at most the sum of the
// weights' magnitudes.
bool counterTableMayBeTooLarge(const std::vector<PBEnc::WeightedLit>& literals) {
    // Example: 1,000 literals of weight 3,000 sum to 3,000,000, which is within the limit, but
    // 3,000,000 times 1,000 is above it, so the answer is true.
    constexpr PBEnc::WideInt kLimit = std::numeric_limits<int32_t>::max();
    PBEnc::WideInt sum = 0;
    for (const auto& wl : literals) sum += wl.weight < 0 ? -PBEnc::WideInt{wl.weight} : PBEnc::WideInt{wl.weight};
    return sum > kLimit || sum * static_cast<PBEnc::WideInt>(literals.size()) > kLimit;
}

}  // namespace

// preEncoder must be initialised before config, since it reads cfg, which config's initializer
// moves from; the encoders read config. A null cfg makes the owned default the configuration, and
// a null statsIn makes stats point at an owned statistic.
PB2CNF::PB2CNF(std::shared_ptr<PBConfigClass> ownConfig, std::shared_ptr<PBConfigClass> cfg,
               statistic* statsIn)
    : defaultConfig(std::move(ownConfig)),
      preEncoder(cfg ? cfg : defaultConfig, statsIn),
      config(cfg ? std::move(cfg) : defaultConfig),
      bdd(config),
      adder(config),
      amo(config),
      binaryAmo(config),
      kProduct(config),
      commander(config),
      naive(config),
      bimander(config),
      bddSeqAmo(config),
      card(config),
      sortingNetworks(config),
      binaryMerge(config),
      swc(config),
      ownedStats(statsIn == nullptr ? std::make_unique<statistic>() : nullptr),
      stats(statsIn == nullptr ? ownedStats.get() : statsIn) {}

// The caller's pointer is copied into the parameter, not moved from; a fresh default configuration
// is owned only as the fallback for a null cfg.
PB2CNF::PB2CNF(std::shared_ptr<PBConfigClass>& cfg, statistic* statsIn)
    : PB2CNF(std::make_shared<PBConfigClass>(), cfg, statsIn) {}

PB2CNF::PB2CNF() : PB2CNF(std::make_shared<PBConfigClass>(), nullptr, nullptr) {}

PB2CNF::~PB2CNF() = default;

// silently selects the preview pass and suppresses the warning.
SimplePBConstraint PB2CNF::preEncode(const PBEnc::PBConstraint& constraint, ClauseDatabase& formula,
                                     bool silently) {
    auto pass = [&](const PBEnc::PBConstraint& c) {
        return silently ? preEncoder.previewPBConstraint(c, formula) : preEncoder.preEncodePBConstraint(c, formula);
    };
    SimplePBConstraint s = pass(constraint);
    if (config->approximate_weights) {
        if (!silently) std::cout << "c warning, approximation is experimental code" << std::endl;
        const long double A = static_cast<long double>(config->approximation_max_weight);
        const long double M = static_cast<long double>(s.getMaxWeight());
        // A settled constraint (largest weight 0) has nothing left to scale.
        if (M > 0) {
            // Weights are scaled by A/M and rounded down, while bounds are rounded up. Example:
            // with A 10 and M 1000, weights 1000, 350 and 99 become 10, 3 and 0, and an upper
            // bound of 1200 becomes 12.
            std::vector<PBEnc::WeightedLit> scaled;
            for (const auto& wl : s.getWeightedLiterals())
                scaled.emplace_back(wl.lit, static_cast<int64_t>(std::floor(wl.weight / M * A)));
            const int64_t leq = static_cast<int64_t>(std::ceil(s.getLeq() / M * A));
            // Only BOTH keeps a lower bound; every other comparator is rebuilt as LEQ with the
            // scaled upper bound.
            const bool both = s.getComparator() == PBEnc::Comparator::BOTH;
            PBEnc::PBConstraint approximated =
                both ? PBEnc::PBConstraint(scaled, PBEnc::Comparator::BOTH, leq,
                                           static_cast<int64_t>(std::ceil(s.getGeq() / M * A)))
                     : PBEnc::PBConstraint(scaled, PBEnc::Comparator::LEQ, leq);
            approximated.addConditionals(s.getConditionals());
            // The scaled constraint goes through the same pass again, with the original
            // conditionals.
            s = pass(approximated);
        }
    }
    return s;
}

void PB2CNF::encode(const PBEnc::PBConstraint& constraint, ClauseDatabase& formula,
                    AuxVarManager& auxvars) {
    // The counter refuses a table it cannot number before anything is written.
    if (config->pb_encoder == PB_ENCODER::SWC) {
        const SimplePBConstraint preview = preEncode(constraint, formula, true);
        // Only a PB result of the preview is checked, since among these paths only encode_pb
        // reaches the counter.
        if (preview.getType() == PBTYPE::PB) SWC_Encoder::refuseIfTableTooLarge(preview);
    }
    const SimplePBConstraint s = preEncode(constraint, formula, false);
    // Any other type, such as a constraint the pre-encoder settled, gets no encoder call.
    switch (s.getType()) {
        case PBTYPE::AMO: encode_amo(s, formula, auxvars); break;
        case PBTYPE::AMK: encode_amk(s, formula, auxvars); break;
        case PBTYPE::PB: encode_pb(s, formula, auxvars); break;
        default: break;
    }
}

// Counts the failure in failedEncodings; the error goes to standard error and the constraint's
// text to standard output.
void PB2CNF::reportNoEncoder(const SimplePBConstraint& constraint) {
    ++failedEncodings;
    std::cerr << "c [pbenc] error: could not encode a constraint" << std::endl;
    std::cout << "c [pbenc] current constraint: ";
    constraint.printNoNL(false);
    std::cout << std::endl;
}

bool PB2CNF::encodeWithBestEncoder(const std::vector<Encoder*>& candidates,
                                   const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                   AuxVarManager& auxvars) {
    return encodeWithBest(candidates, constraint, formula, auxvars);
}

bool PB2CNF::encodeWithBestEncoder(const std::vector<Encoder*>& candidates,
                                   const std::shared_ptr<IncSimplePBConstraint>& constraint,
                                   ClauseDatabase& formula, AuxVarManager& auxvars) {
    return encodeWithBest(candidates, constraint, formula, auxvars);
}

// An explicit setting runs that encoder with no estimate. Otherwise the best-of rule picks among
// the four, with earlier ones winning ties. Only the BDD and adder helpers bump their statistics
// counters, and the best-of path bumps none.
void PB2CNF::encode_pb(const SimplePBConstraint& s, ClauseDatabase& formula,
                       AuxVarManager& auxvars) {
    switch (config->pb_encoder) {
        case PB_ENCODER::BDD: encode_with_bdd(s, formula, auxvars); return;
        case PB_ENCODER::SWC: encode_with_swc(s, formula, auxvars); return;
        case PB_ENCODER::SORTINGNETWORKS: sortingNetworks.encode(s, formula, auxvars); return;
        case PB_ENCODER::ADDER: encode_with_adder(s, formula, auxvars); return;
        case PB_ENCODER::BINARY_MERGE: encode_with_binary_merge(s, formula, auxvars); return;
        default:
            if (!encodeWithBestEncoder({&sortingNetworks, &adder, &bdd, &binaryMerge}, s, formula,
                                       auxvars))
                reportNoEncoder(s);
    }
}

// CARD and BDD are forced; any other setting lets card, bdd and adder compete in that order.
void PB2CNF::encode_amk(const SimplePBConstraint& s, ClauseDatabase& formula,
                        AuxVarManager& auxvars) {
    switch (config->amk_encoder) {
        case AMK_ENCODER::CARD: encode_with_card(s, formula, auxvars); return;
        case AMK_ENCODER::BDD: encode_with_bdd(s, formula, auxvars); return;
        default:
            if (!encodeWithBestEncoder({&card, &bdd, &adder}, s, formula, auxvars))
                reportNoEncoder(s);
    }
}

void PB2CNF::encode_amo(const SimplePBConstraint& s, ClauseDatabase& formula,
                        AuxVarManager& auxvars) {
    // Slot 4 counts every at-most-one constraint, whichever encoder then runs.
    ++(*stats)[4];
    switch (config->amo_encoder) {
        case AMO_ENCODER::BEST:
            if (!encodeWithBestEncoder({&bddSeqAmo, &amo, &bimander, &commander, &kProduct,
                                        &binaryAmo, &naive, &adder},
                                       s, formula, auxvars))
                reportNoEncoder(s);
            return;
        case AMO_ENCODER::BDD: bddSeqAmo.encode(s, formula, auxvars); return;
        case AMO_ENCODER::BIMANDER: bimander.encode(s, formula, auxvars); return;
        case AMO_ENCODER::COMMANDER: commander.encode(s, formula, auxvars); return;
        case AMO_ENCODER::KPRODUCT: kProduct.encode(s, formula, auxvars); return;
        case AMO_ENCODER::BINARY: binaryAmo.encode(s, formula, auxvars); return;
        case AMO_ENCODER::NAIVE: naive.encode(s, formula, auxvars); return;
        // Any other setting falls back to amo.
        default: amo.encode(s, formula, auxvars); return;
    }
}

void PB2CNF::encode_with_bdd(const SimplePBConstraint& s, ClauseDatabase& formula,
                             AuxVarManager& auxvars) {
    ++(*stats)[0];
    bdd.encode(s, formula, auxvars);
}

void PB2CNF::encode_with_swc(const SimplePBConstraint& s, ClauseDatabase& formula,
                             AuxVarManager& auxvars) {
    swc.encode(s, formula, auxvars);
}

void PB2CNF::encode_with_card(const SimplePBConstraint& s, ClauseDatabase& formula,
                              AuxVarManager& auxvars) {
    ++(*stats)[2];
    card.encode(s, formula, auxvars);
}

void PB2CNF::encode_with_adder(const SimplePBConstraint& s, ClauseDatabase& formula,
                               AuxVarManager& auxvars) {
    ++(*stats)[3];
    adder.encode(s, formula, auxvars);
}

void PB2CNF::encode_with_binary_merge(const SimplePBConstraint& s, ClauseDatabase& formula,
                                      AuxVarManager& auxvars) {
    // A range is split into its lower and upper halves. Each half is sent back through encode and
    // so is pre-encoded again before an encoder is chosen.
    if (s.getComparator() != PBEnc::Comparator::BOTH) {
        binaryMerge.encode(s, formula, auxvars);
        return;
    }
    encode(s.getGeqConstraint(), formula, auxvars);
    encode(s.getLeqConstraint(), formula, auxvars);
}

// ---- vector entries ----

int32_t PB2CNF::encodeVector(const std::vector<int64_t>& weights,
                             const std::vector<int32_t>& literals, PBEnc::Comparator comparator,
                             int64_t leq, int64_t geq, std::vector<std::vector<int32_t>>& formula,
                             int32_t firstAuxVar) {
    // Mismatched lengths return 0 with an error on standard error and leave formula untouched.
    if (weights.size() != literals.size()) {
        std::cerr << "c [PBEnc] error: size of weights differ from size of literals, can not "
                     "encode constraint"
                  << std::endl;
        return 0;
    }
    const auto weighted = pairUp(weights, literals);
    // For a one-sided comparator only the matching bound is used, so the unused argument from
    // encodeLeq and encodeGeq does not matter.
    const PBEnc::PBConstraint constraint =
        comparator == PBEnc::Comparator::BOTH
            ? PBEnc::PBConstraint(weighted, comparator, leq, geq)
            : PBEnc::PBConstraint(weighted, comparator,
                                  comparator == PBEnc::Comparator::LEQ ? leq : geq);
    // Clauses are appended to the caller's list through this wrapper, and the variable manager is
    // seeded with firstAuxVar.
    VectorClauseDatabase database(config, &formula);
    AuxVarManager auxvars(firstAuxVar);
    // A constraint refused on the way leaves the caller's list as it was.
    const auto kept = static_cast<std::ptrdiff_t>(formula.size());
    try {
        encode(constraint, database, auxvars);
    } catch (...) {
        // Removes every clause appended since entry, whatever threw, then rethrows.
        formula.erase(formula.begin() + kept, formula.end());
        throw;
    }
    return auxvars.getBiggestReturnedAuxVar();
}

int32_t PB2CNF::encodeLeq(const std::vector<int64_t>& weights, const std::vector<int32_t>& literals,
                          int64_t leq, std::vector<std::vector<int32_t>>& formula,
                          int32_t firstAuxVar) {
    return encodeVector(weights, literals, PBEnc::Comparator::LEQ, leq, 0, formula, firstAuxVar);
}

int32_t PB2CNF::encodeGeq(const std::vector<int64_t>& weights, const std::vector<int32_t>& literals,
                          int64_t geq, std::vector<std::vector<int32_t>>& formula,
                          int32_t firstAuxVar) {
    return encodeVector(weights, literals, PBEnc::Comparator::GEQ, 0, geq, formula, firstAuxVar);
}

int32_t PB2CNF::encodeBoth(const std::vector<int64_t>& weights,
                           const std::vector<int32_t>& literals, int64_t leq, int64_t geq,
                           std::vector<std::vector<int32_t>>& formula, int32_t firstAuxVar) {
    return encodeVector(weights, literals, PBEnc::Comparator::BOTH, leq, geq, formula,
                        firstAuxVar);
}

int32_t PB2CNF::encodeAtMostK(const std::vector<int32_t>& literals, int64_t k,
                              std::vector<std::vector<int32_t>>& formula, int32_t firstAuxVar) {
    // Every weight is 1, so this is the cardinality bound of at most k; encodeAtLeastK does the
    // same for at least k.
    return encodeLeq(std::vector<int64_t>(literals.size(), 1), literals, k, formula, firstAuxVar);
}

int32_t PB2CNF::encodeAtLeastK(const std::vector<int32_t>& literals, int64_t k,
                               std::vector<std::vector<int32_t>>& formula, int32_t firstAuxVar) {
    return encodeGeq(std::vector<int64_t>(literals.size(), 1), literals, k, formula, firstAuxVar);
}

// ---- incremental entries ----

void PB2CNF::encodeIncInital(IncPBConstraint& constraint, ClauseDatabase& formula,
                             AuxVarManager& auxvars) {
    // The counter refuses a table it cannot number before anything is written.
    if (counterTableMayBeTooLarge(constraint.getWeightedLiterals())) {
        // The cheap size test gates the preview. The encoder is found with the same selectors that
        // encode_inc_amk and encode_inc_pb use, and is compared by address with the counter.
        const std::shared_ptr<IncSimplePBConstraint> preview = preEncoder.previewIncPBConstraint(constraint, formula);
        const PBTYPE type = preview->getType();
        if ((type == PBTYPE::AMK && &incrementalAmkEncoder(preview) == &swc) ||
            (type == PBTYPE::PB && &incrementalPbEncoder(preview) == &swc))
            SWC_Encoder::refuseIfTableTooLarge(*preview);
    }
    std::shared_ptr<IncSimplePBConstraint> s =
        preEncoder.preEncodeIncPBConstraint(constraint, formula);
    switch (s->getType()) {
        case PBTYPE::AMK: encode_inc_amk(s, constraint, formula, auxvars); break;
        case PBTYPE::PB: encode_inc_pb(s, constraint, formula, auxvars); break;
        case PBTYPE::AMO: {
            std::vector<int> literals;
            for (const auto& wl : s->getWeightedLiterals()) literals.push_back(wl.lit);
            // The at-most-one data is attached before encoding, over the literals in pre-encoded
            // order. The constraint itself is then encoded by the non-incremental at-most-one
            // path.
            s->setIncrementalData(std::make_shared<AMOIncrementalData>(literals));
            encode_amo(*s, formula, auxvars);
            break;
        }
        // Any other type gets data whose tightening only checks the bound against a sum of 0.
        default: s->setIncrementalData(std::make_shared<IncrementalDontCare>()); break;
    }
}

// CARD is forced. Otherwise card, swc and adder compete on full estimates in list order, and if
// none can encode, the PB selector decides.
Encoder& PB2CNF::incrementalAmkEncoder(const std::shared_ptr<IncSimplePBConstraint>& s) {
    if (config->amk_encoder == AMK_ENCODER::CARD) return card;
    if (Encoder* best = chooseBest({&card, &swc, &adder}, s)) return *best;
    return incrementalPbEncoder(s);
}

// ADDER is forced. With SWC set, or with an swc estimate below max_clauses_per_constraint, the
// counter is used; otherwise adder is. Example: with a limit of 1,000,000, an estimate of 400,000
// gives swc and 2,000,000 gives adder.
Encoder& PB2CNF::incrementalPbEncoder(const std::shared_ptr<IncSimplePBConstraint>& s) {
    if (config->pb_encoder == PB_ENCODER::ADDER) return adder;
    if (config->pb_encoder == PB_ENCODER::SWC || swc.encodingValue(s) < config->max_clauses_per_constraint)
        return swc;
    return adder;
}

void PB2CNF::encode_inc_amk(std::shared_ptr<IncSimplePBConstraint> s, IncPBConstraint&, ClauseDatabase& formula,
                            AuxVarManager& auxvars) {
    incrementalAmkEncoder(s).encode(s, formula, auxvars);
}

void PB2CNF::encode_inc_pb(std::shared_ptr<IncSimplePBConstraint> s, IncPBConstraint&, ClauseDatabase& formula,
                           AuxVarManager& auxvars) {
    incrementalPbEncoder(s).encode(s, formula, auxvars);
}

// These three send the constraint straight to one encoder, past the selectors and the statistics
// counters.
void PB2CNF::encode_inc_with_adder(std::shared_ptr<IncSimplePBConstraint> s,
                                   ClauseDatabase& formula, AuxVarManager& auxvars) {
    adder.encode(s, formula, auxvars);
}

void PB2CNF::encode_inc_with_swc(std::shared_ptr<IncSimplePBConstraint> s, ClauseDatabase& formula,
                                 AuxVarManager& auxvars) {
    swc.encode(s, formula, auxvars);
}

void PB2CNF::encode_inc_with_card(std::shared_ptr<IncSimplePBConstraint> s,
                                  ClauseDatabase& formula, AuxVarManager& auxvars) {
    card.encode(s, formula, auxvars);
}
