/*
 * Turns a pseudo-Boolean constraint into the normalised LEQ or BOTH form that the encoders take.
 * Whatever needs no encoder is settled here with unit clauses, one clause or unsatisfiability.
 * preEncodePBConstraint loads the terms into a 64-bit or 128-bit working list through loadAndRun,
 * and preEncodeLoaded then calls normalize and applies the BOTH and LEQ rules. It may rewrite the
 * constraint and pass it through again over the same list. The bounds, offset, sums, n, type and
 * all_ones are members shared by every step, and normalize resets them at the start of each pass;
 * clauses and counts go through the emit and count helpers, which do nothing while silent is set.
 */
#include "pb_encoding/pre_encoder.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "pb_encoding/clause_helpers.hpp"

using PBEnc::dropConditionals;
using PBEnc::WideInt;

namespace {

// Slots of the statistic record that count() increments, one for each way a constraint is settled
// or classified.
enum Counter { SETTLED_BY_ONE_CLAUSE = 5, TRIVIAL = 6, CLASSIFIED_AMO = 7, CLASSIFIED_AMK = 8, CLASSIFIED_PB = 9 };

}  // namespace

// ownedStats is declared before stats, so it is already built when stats reads ownedStats.get();
// with a record given, nothing is owned and the given pointer is used.
PreEncoder::PreEncoder(std::shared_ptr<PBConfigClass> config, statistic* stats)
    : config(std::move(config)),
      ownedStats(stats == nullptr ? std::make_unique<statistic>() : nullptr),
      stats(stats == nullptr ? ownedStats.get() : stats) {}

PreEncoder::~PreEncoder() = default;

template <typename Weight>
void PreEncoder::emitAllLiterals(ClauseDatabase& formula, bool negate) {
    if (silent) return;
    // tmpClause is a member buffer reused from call to call, so it is cleared before each clause
    // is gathered.
    tmpClause.clear();
    for (const auto& t : terms<Weight>()) tmpClause.push_back(negate ? -t.lit : t.lit);
    formula.addClause(tmpClause);
}

void PreEncoder::emitUnit(ClauseDatabase& formula, int32_t lit) {
    if (silent) return;
    PBEnc::addClauseOf(formula, {lit});
}

void PreEncoder::emitUnsat(ClauseDatabase& formula) {
    if (!silent) formula.addUnsat();
}

void PreEncoder::count(int counter) {
    if (!silent) (*stats)[counter]++;
}

// all_ones is meaningful only after remove_lits_with_w_greater_leq_and_check_isamk has run; for
// example three weight-1 terms with leq 1 give AMO, and with leq 2 give AMK.
PBTYPE PreEncoder::encodableType() const {
    if (!all_ones) return PB;
    return leq == 1 ? AMO : AMK;
}

void PreEncoder::classifyAs(PBTYPE encodable) {
    type = encodable;
    count(encodable == AMO ? CLASSIFIED_AMO : encodable == AMK ? CLASSIFIED_AMK : CLASSIFIED_PB);
}

template <typename Weight>
void PreEncoder::settleByNotAllClause(ClauseDatabase& formula) {
    type = DONTCARE;
    emitAllLiterals<Weight>(formula, true);
    count(SETTLED_BY_ONE_CLAUSE);
}

template <typename Weight>
void PreEncoder::join_duplicat_literals() {
    Terms<Weight>& list = terms<Weight>();
    // Larger variable first, the sign ignored.
    std::stable_sort(list.begin(), list.end(), [](const Term<Weight>& a, const Term<Weight>& b) {
        return std::llabs(a.lit) > std::llabs(b.lit);
    });
    // Sorting by variable puts the terms of one variable side by side, so each is folded into its
    // right neighbour: equal literals add their weights, and opposite ones use w·l = w − w·(¬l).
    // Example: 3x + 5(¬x) ≤ 6 becomes 3 + 2(¬x) ≤ 6, so offset is −3 and the bound later 3. A run
    // of three or more folds step by step, because previous is the term just updated.
    std::vector<std::size_t> marked;
    for (std::size_t i = 1; i < list.size(); ++i) {
        Term<Weight>& current = list[i];
        const Term<Weight>& previous = list[i - 1];
        if (current.lit == previous.lit) {
            current.weight += previous.weight;
            marked.push_back(i - 1);
        } else if (current.lit == -previous.lit) {
            offset -= previous.weight;
            current.weight -= previous.weight;
            marked.push_back(i - 1);
        }
    }
    // The marked indices are ascending, so walking them backwards keeps every entry above the one
    // removed unmarked, and the swapped-in last term is never one still to go; the list order is
    // lost here.
    for (auto index = marked.rbegin(); index != marked.rend(); ++index) {
        list[*index] = list.back();
        list.pop_back();
    }
    n = static_cast<int32_t>(list.size());
}

template <typename Weight>
void PreEncoder::normalize_variables() {
    Terms<Weight>& list = terms<Weight>();
    // Zero weights are dropped and negative ones flipped with w·l = w + |w|·(¬l): −2x ≤ 1 becomes
    // 2(¬x) ≤ 3, with the 2 kept in offset. A swapped-in term is examined at the same index, so i
    // only advances past kept terms.
    for (std::size_t i = 0; i < list.size();) {
        Term<Weight>& t = list[i];
        if (t.weight == 0) {
            t = list.back();
            list.pop_back();
            continue;
        }
        if (t.weight < 0) {
            offset += -t.weight;
            t.lit = -t.lit;
            t.weight = -t.weight;
        }
        ++i;
    }
    n = static_cast<int32_t>(list.size());
}

template <typename Weight>
void PreEncoder::remove_lits_with_w_greater_leq_and_check_isamk(ClauseDatabase& formula) {
    Terms<Weight>& list = terms<Weight>();
    // An empty list does not count as all ones.
    all_ones = !list.empty();
    for (std::size_t i = 0; i < list.size();) {
        Term<Weight>& t = list[i];
        // With every weight positive, a literal heavier than leq can never be true, so its
        // negation is added as a unit and the term is dropped; max_sum and max_weight cover only
        // the terms kept.
        if (t.weight > leq) {
            emitUnit(formula, -t.lit);
            t = list.back();
            list.pop_back();
            continue;
        }
        max_sum += t.weight;
        if (t.weight != 1) all_ones = false;
        max_weight = std::max<WideInt>(max_weight, t.weight);
        ++i;
    }
    n = static_cast<int32_t>(list.size());
}

template <typename Weight>
void PreEncoder::check_for_trivial_constraints(ClauseDatabase& formula) {
    Terms<Weight>& list = terms<Weight>();
    // A sum of positive weights is never negative, so leq < 0 cannot hold. For BOTH, an empty
    // range (leq < geq) or a lower bound above the largest reachable sum is unsatisfiable too.
    if (leq < 0 || (comparator == PBEnc::BOTH && (leq < geq || max_sum < geq))) {
        type = DONTCARE;
        emitUnsat(formula);
        count(TRIVIAL);
    } else if (n == 0) {
        type = DONTCARE;
        count(TRIVIAL);
        max_sum = 0;
        max_weight = 0;
    } else if (leq == 0) {
        type = DONTCARE;
        count(TRIVIAL);
        for (const auto& t : list) emitUnit(formula, -t.lit);
        list.clear();
        n = 0;
        max_sum = 0;
        max_weight = 0;
    }
}

template <typename Weight>
void PreEncoder::sort_literals() {
    // Heaviest first.
    std::stable_sort(terms<Weight>().begin(), terms<Weight>().end(),
                     [](const Term<Weight>& a, const Term<Weight>& b) { return a.weight > b.weight; });
}

void PreEncoder::refuseIfOutOfRange() const {
    if (type != DONTCARE && max_sum > PBEnc::kInt64Max)
        throw std::overflow_error(
            "pseudo-Boolean constraint out of range: after normalisation its weights sum beyond 2^63 - 1");
}

template <typename Weight>
void PreEncoder::appendNarrowedTerms(std::vector<PBEnc::WeightedLit>& out) {
    out.reserve(out.size() + terms<Weight>().size());
    for (const auto& t : terms<Weight>()) out.emplace_back(t.lit, PBEnc::clampToInt64(t.weight));
}

template <typename Weight>
WideInt PreEncoder::loadTerms(const std::vector<PBEnc::WeightedLit>& literals) {
    Terms<Weight>& list = terms<Weight>();
    list.clear();
    list.reserve(literals.size());
    WideInt magnitudes = 0;
    for (const auto& wl : literals) {
        list.push_back({wl.lit, wl.weight});
        // The magnitudes are summed in WideInt so that the total stays exact; loadAndRun compares
        // it with kInt64Max to choose the 64-bit list.
        magnitudes += wl.weight < 0 ? -WideInt{wl.weight} : WideInt{wl.weight};
    }
    return magnitudes;
}

template <typename Weight>
void PreEncoder::normalize(PBEnc::Comparator comp, WideInt upper, WideInt lower, ClauseDatabase& formula) {
    comparator = comp;
    leq = upper;
    geq = lower;
    n = static_cast<int32_t>(terms<Weight>().size());
    offset = 0;
    max_sum = 0;
    max_weight = 0;
    type = PB;
    all_ones = false;

    // GEQ becomes LEQ by negating both sides, so Σw·l ≥ G turns into Σ(−w)·l ≤ −G;
    // normalize_variables then flips the negative weights.
    if (comparator == PBEnc::GEQ) {
        comparator = PBEnc::LEQ;
        leq = -geq;
        for (auto& t : terms<Weight>()) t.weight = -t.weight;
    }
    // Joining comes first because folding opposite literals can leave zero or negative weights,
    // which normalize_variables then removes or flips; both steps change offset, so the bounds are
    // shifted only after both.
    join_duplicat_literals<Weight>();
    normalize_variables<Weight>();
    leq += offset;
    geq += offset;
    // This step needs positive weights and the shifted leq.
    remove_lits_with_w_greater_leq_and_check_isamk<Weight>(formula);
    check_for_trivial_constraints<Weight>(formula);
}

SimplePBConstraint PreEncoder::preEncodePBConstraint(const PBEnc::PBConstraint& constraint,
                                                     ClauseDatabase& formula) {
    return loadAndRun(constraint.getWeightedLiterals(), [&](auto weight) {
        return preEncodeLoaded<decltype(weight)>(constraint.getComparator(), constraint.getLeq(),
                                                 constraint.getGeq(), constraint.getConditionals(), formula);
    });
}

SimplePBConstraint PreEncoder::previewPBConstraint(const PBEnc::PBConstraint& constraint, ClauseDatabase& formula) {
    return loadAndRunSilently(constraint.getWeightedLiterals(), [&](auto weight) {
        return preEncodeLoaded<decltype(weight)>(constraint.getComparator(), constraint.getLeq(),
                                                 constraint.getGeq(), constraint.getConditionals(), formula);
    });
}

template <typename Weight>
SimplePBConstraint PreEncoder::preEncodeLoaded(PBEnc::Comparator comp, WideInt upper, WideInt lower,
                                               const std::vector<int32_t>& conds, ClauseDatabase& formula) {
    // The conditionals are pushed for this pass and dropped again by their count before any return
    // or restart, so a restart pushes them once more without stacking them.
    formula.addConditionals(conds);
    normalize<Weight>(comp, upper, lower, formula);

    // Rewrites into another constraint over the working list, pre-encoded afresh.
    auto restartWith = [&](PBEnc::Comparator rewritten, WideInt newLeq, WideInt newGeq) {
        dropConditionals(formula, conds.size());
        return preEncodeLoaded<Weight>(rewritten, newLeq, newGeq, conds, formula);
    };

    enum class Next { FINISH, CLASSIFY, SORT, LEQ_RULES };
    Next next = Next::LEQ_RULES;

    if (type == DONTCARE) {
        next = Next::FINISH;
    } else if (comparator == PBEnc::BOTH) {
        // A lower bound equal to the largest sum forces every literal true.
        if (geq == max_sum) {
            type = DONTCARE;
            count(TRIVIAL);
            for (const auto& t : terms<Weight>()) emitUnit(formula, t.lit);
            next = Next::FINISH;
        } else if (leq >= max_sum) {
            return restartWith(PBEnc::GEQ, 0, geq);
        } else if (geq + leq > max_sum) {
            for (auto& t : terms<Weight>()) t.lit = -t.lit;
            return restartWith(PBEnc::BOTH, max_sum - geq, max_sum - leq);
        } else if (geq <= 0) {
            comparator = PBEnc::LEQ;
            next = Next::CLASSIFY;
        } else if (geq == 1) {
            comparator = PBEnc::LEQ;
            emitAllLiterals<Weight>(formula, false);
            count(SETTLED_BY_ONE_CLAUSE);
            return restartWith(PBEnc::LEQ, leq, 0);
        } else {
            classifyAs(encodableType());
            next = Next::SORT;
        }
    }

    if (next == Next::LEQ_RULES) {
        // With leq at or above the largest sum, the constraint always holds.
        if (leq >= max_sum) {
            type = DONTCARE;
            count(TRIVIAL);
            next = Next::FINISH;
        } else if (n == 2) {
            settleByNotAllClause<Weight>(formula);
            next = Next::FINISH;
        } else {
            next = Next::CLASSIFY;
        }
    }
    if (next == Next::CLASSIFY) {
        // n = L + 1 ones: only "not all true" is left.
        if (all_ones && n == leq + 1)
            settleByNotAllClause<Weight>(formula);
        else
            classifyAs(encodableType());
        next = Next::SORT;
    }
    if (next == Next::SORT) sort_literals<Weight>();

    // The conditionals are dropped before the range check, so a throw leaves none of them pushed.
    dropConditionals(formula, conds.size());
    refuseIfOutOfRange();
    using PBEnc::clampToInt64;
    SimplePBConstraint result =
        comparator == PBEnc::BOTH
            ? SimplePBConstraint(clampToInt64(max_sum), clampToInt64(max_weight), type, {}, PBEnc::BOTH,
                                 clampToInt64(leq), clampToInt64(geq))
            : SimplePBConstraint(clampToInt64(max_sum), clampToInt64(max_weight), type, {}, PBEnc::LEQ,
                                 clampToInt64(leq));
    appendNarrowedTerms<Weight>(result.getWeightedLiterals());
    result.addConditionals(conds);
    return result;
}

// The steps that the incremental pre-encoding shares.
template void PreEncoder::normalize<int64_t>(PBEnc::Comparator, WideInt, WideInt, ClauseDatabase&);
template void PreEncoder::normalize<WideInt>(PBEnc::Comparator, WideInt, WideInt, ClauseDatabase&);
template void PreEncoder::sort_literals<int64_t>();
template void PreEncoder::sort_literals<WideInt>();
template void PreEncoder::appendNarrowedTerms<int64_t>(std::vector<PBEnc::WeightedLit>&);
template void PreEncoder::appendNarrowedTerms<WideInt>(std::vector<PBEnc::WeightedLit>&);
// loadTerms is instantiated here as well, because loadAndRun, defined in the header, calls it from
// the incremental file.
template WideInt PreEncoder::loadTerms<int64_t>(const std::vector<PBEnc::WeightedLit>&);
template WideInt PreEncoder::loadTerms<WideInt>(const std::vector<PBEnc::WeightedLit>&);
