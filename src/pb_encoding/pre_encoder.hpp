#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/inc_pb_constraint.hpp"
#include "pb_encoding/inc_simple_pb_constraint.hpp"
#include "pb_encoding/pb_config_class.hpp"
#include "pb_encoding/pb_constraint.hpp"
#include "pb_encoding/simple_pb_constraint.hpp"
#include "pb_encoding/statistic.hpp"
#include "pb_encoding/wide_int.hpp"

// Normalises a constraint for the encoders, settles trivial cases with their
// clauses and classifies the rest as at-most-one, at-most-k or general.
class PreEncoder {
public:
    // With a null stats the pre-encoder keeps a record of its own.
    PreEncoder(std::shared_ptr<PBConfigClass> config, statistic* stats);
    PreEncoder(const PreEncoder&) = delete;
    PreEncoder& operator=(const PreEncoder&) = delete;
    virtual ~PreEncoder();

    // Both throw std::overflow_error, having added nothing to the database,
    // for a constraint whose weights left for an encoder sum beyond 2^63 - 1.
    SimplePBConstraint preEncodePBConstraint(const PBEnc::PBConstraint& constraint, ClauseDatabase& formula);
    std::shared_ptr<IncSimplePBConstraint> preEncodeIncPBConstraint(IncPBConstraint& constraint,
                                                                    ClauseDatabase& formula);
    // What the two above return, found by a silent pass: nothing is added to
    // the database, nothing counted and the constraint is left as it was.
    // They throw as the two above do.
    SimplePBConstraint previewPBConstraint(const PBEnc::PBConstraint& constraint, ClauseDatabase& formula);
    std::shared_ptr<IncSimplePBConstraint> previewIncPBConstraint(const IncPBConstraint& constraint,
                                                                  ClauseDatabase& formula);

private:
    // A working term. Weights stay 64-bit while the magnitudes of the
    // constraint's weights sum to at most 2^63 - 1 (no joined or negated
    // weight can then leave that range); beyond, they are 128-bit.
    template <typename Weight>
    struct Term {
        int32_t lit;
        Weight weight;
    };
    template <typename Weight>
    using Terms = std::vector<Term<Weight>>;

    // While one is alive, nothing is emitted or counted: a pass that only
    // finds out whether the constraint is refused.
    class Silence {
    public:
        explicit Silence(PreEncoder& pre) : pre(pre) { pre.silent = true; }
        ~Silence() { pre.silent = false; }
        Silence(const Silence&) = delete;
        Silence& operator=(const Silence&) = delete;

    private:
        PreEncoder& pre;
    };

    // Loads the literals and runs `pass` (called with a value of the weight
    // type of the loaded list) on them. Where 128-bit weights are needed, a
    // silent pass runs first, so that a refused constraint (possible only
    // there) leaves nothing in the database.
    template <typename Pass>
    auto loadAndRun(const std::vector<PBEnc::WeightedLit>& literals, Pass&& pass) {
        if (loadTerms<int64_t>(literals) <= PBEnc::kInt64Max) return pass(int64_t{});
        loadTerms<PBEnc::WideInt>(literals);
        {
            Silence quiet(*this);
            pass(PBEnc::WideInt{});
        }
        loadTerms<PBEnc::WideInt>(literals);
        return pass(PBEnc::WideInt{});
    }

    // Loads the literals and runs `pass` on them silently.
    template <typename Pass>
    auto loadAndRunSilently(const std::vector<PBEnc::WeightedLit>& literals, Pass&& pass) {
        Silence quiet(*this);
        if (loadTerms<int64_t>(literals) <= PBEnc::kInt64Max) return pass(int64_t{});
        loadTerms<PBEnc::WideInt>(literals);
        return pass(PBEnc::WideInt{});
    }

    template <typename Weight>
    Terms<Weight>& terms() {
        return std::get<Terms<Weight>>(workingLists);
    }
    // Copies the literals into the working list of that weight type; returns
    // the sum of the weights' magnitudes.
    template <typename Weight>
    PBEnc::WideInt loadTerms(const std::vector<PBEnc::WeightedLit>& literals);
    // The procedure over the working list as it stands; a constraint
    // rewritten into another over the same list goes through it again.
    template <typename Weight>
    SimplePBConstraint preEncodeLoaded(PBEnc::Comparator comparator, PBEnc::WideInt leq, PBEnc::WideInt geq,
                                       const std::vector<int32_t>& conditionals, ClauseDatabase& formula);
    template <typename Weight>
    std::shared_ptr<IncSimplePBConstraint> preEncodeIncLoaded(const IncPBConstraint& constraint,
                                                              ClauseDatabase& formula);
    // The normalisation steps up to the trivial-constraint check (GEQ turned
    // into LEQ, literals joined, weights made positive, bounds shifted,
    // over-heavy literals removed).
    template <typename Weight>
    void normalize(PBEnc::Comparator comparator, PBEnc::WideInt leq, PBEnc::WideInt geq, ClauseDatabase& formula);
    template <typename Weight>
    void join_duplicat_literals();
    template <typename Weight>
    void normalize_variables();
    template <typename Weight>
    void remove_lits_with_w_greater_leq_and_check_isamk(ClauseDatabase& formula);
    template <typename Weight>
    void check_for_trivial_constraints(ClauseDatabase& formula);
    template <typename Weight>
    void sort_literals();
    // PB, or AMO/AMK when every weight is 1 (AMO for the bound 1).
    PBTYPE encodableType() const;
    // Sets the type and counts the classification.
    void classifyAs(PBTYPE encodable);
    // Type DONTCARE, settled by the clause of all negated literals.
    template <typename Weight>
    void settleByNotAllClause(ClauseDatabase& formula);
    // Throws std::overflow_error when what is left for an encoder has weights
    // summing beyond 64 bits: the encoders compute with that sum.
    void refuseIfOutOfRange() const;
    // Appends the working list with 64-bit weights (held at the limits: only
    // a settled constraint's may not fit).
    template <typename Weight>
    void appendNarrowedTerms(std::vector<PBEnc::WeightedLit>& out);

    // Collects the literals (negated when `negate`) into the clause buffer and adds it.
    template <typename Weight>
    void emitAllLiterals(ClauseDatabase& formula, bool negate);
    void emitUnit(ClauseDatabase& formula, int32_t lit);
    void emitUnsat(ClauseDatabase& formula);
    void count(int counter);

    std::tuple<Terms<int64_t>, Terms<PBEnc::WideInt>> workingLists;
    std::vector<int32_t> tmpClause;
    PBEnc::WideInt max_weight = 0;
    PBEnc::WideInt max_sum = 0;
    PBEnc::WideInt offset = 0;
    PBTYPE type = PB;
    bool all_ones = false;
    int32_t n = 0;
    PBEnc::WideInt leq = 0;
    PBEnc::WideInt geq = 0;
    PBEnc::Comparator comparator = PBEnc::LEQ;
    bool silent = false;
    std::shared_ptr<PBConfigClass> config;
    std::unique_ptr<statistic> ownedStats;  // when no record is given
    statistic* stats;
};
