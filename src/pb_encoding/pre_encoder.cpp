#include "pb_encoding/pre_encoder.hpp"

#include <algorithm>
#include <utility>

#include "pb_encoding/clause_helpers.hpp"

using PBEnc::dropConditionals;

namespace {

enum Counter { SETTLED_BY_ONE_CLAUSE = 5, TRIVIAL = 6, CLASSIFIED_AMO = 7, CLASSIFIED_AMK = 8, CLASSIFIED_PB = 9 };

}  // namespace

PreEncoder::PreEncoder(std::shared_ptr<PBConfigClass> config, statistic* stats)
    : config(std::move(config)),
      ownedStats(stats == nullptr ? std::make_unique<statistic>() : nullptr),
      stats(stats == nullptr ? ownedStats.get() : stats) {}

PreEncoder::~PreEncoder() = default;

void PreEncoder::emitAllLiterals(ClauseDatabase& formula, bool negate) {
    tmpClause.clear();
    for (const auto& wl : tmpWeightedLits) tmpClause.push_back(negate ? -wl.lit : wl.lit);
    formula.addClause(tmpClause);
}

void PreEncoder::emitUnit(ClauseDatabase& formula, int32_t lit) {
    PBEnc::addClauseOf(formula, {lit});
}

PBTYPE PreEncoder::encodableType() const {
    if (!all_ones) return PB;
    return leq == 1 ? AMO : AMK;
}

void PreEncoder::classifyAs(PBTYPE encodable) {
    type = encodable;
    (*stats)[encodable == AMO ? CLASSIFIED_AMO : encodable == AMK ? CLASSIFIED_AMK : CLASSIFIED_PB]++;
}

void PreEncoder::settleByNotAllClause(ClauseDatabase& formula) {
    type = DONTCARE;
    emitAllLiterals(formula, true);
    (*stats)[SETTLED_BY_ONE_CLAUSE]++;
}

void PreEncoder::join_duplicat_literals() {
    std::stable_sort(tmpWeightedLits.begin(), tmpWeightedLits.end(), PBEnc::WeightedLit::compVariable_des_var);
    std::vector<std::size_t> marked;
    for (std::size_t i = 1; i < tmpWeightedLits.size(); ++i) {
        PBEnc::WeightedLit& current = tmpWeightedLits[i];
        const PBEnc::WeightedLit& previous = tmpWeightedLits[i - 1];
        if (current.lit == previous.lit) {
            current.weight += previous.weight;
            marked.push_back(i - 1);
        } else if (current.lit == -previous.lit) {
            offset -= previous.weight;
            current.weight -= previous.weight;
            marked.push_back(i - 1);
        }
    }
    for (auto index = marked.rbegin(); index != marked.rend(); ++index) {
        tmpWeightedLits[*index] = tmpWeightedLits.back();
        tmpWeightedLits.pop_back();
    }
    n = static_cast<int32_t>(tmpWeightedLits.size());
}

void PreEncoder::normalize_variables() {
    for (std::size_t i = 0; i < tmpWeightedLits.size();) {
        PBEnc::WeightedLit& wl = tmpWeightedLits[i];
        if (wl.weight == 0) {
            wl = tmpWeightedLits.back();
            tmpWeightedLits.pop_back();
            continue;
        }
        if (wl.weight < 0) {
            offset += -wl.weight;
            wl.lit = -wl.lit;
            wl.weight = -wl.weight;
        }
        ++i;
    }
    n = static_cast<int32_t>(tmpWeightedLits.size());
}

void PreEncoder::remove_lits_with_w_greater_leq_and_check_isamk(ClauseDatabase& formula) {
    all_ones = !tmpWeightedLits.empty();
    for (std::size_t i = 0; i < tmpWeightedLits.size();) {
        PBEnc::WeightedLit& wl = tmpWeightedLits[i];
        if (wl.weight > leq) {
            emitUnit(formula, -wl.lit);
            wl = tmpWeightedLits.back();
            tmpWeightedLits.pop_back();
            continue;
        }
        max_sum += wl.weight;
        if (wl.weight != 1) all_ones = false;
        max_weight = std::max(max_weight, wl.weight);
        ++i;
    }
    n = static_cast<int32_t>(tmpWeightedLits.size());
}

void PreEncoder::check_for_trivial_constraints(ClauseDatabase& formula) {
    if (leq < 0 || (comparator == PBEnc::BOTH && (leq < geq || max_sum < geq))) {
        type = DONTCARE;
        formula.addUnsat();
        (*stats)[TRIVIAL]++;
    } else if (n == 0) {
        type = DONTCARE;
        (*stats)[TRIVIAL]++;
        max_sum = 0;
        max_weight = 0;
    } else if (leq == 0) {
        type = DONTCARE;
        (*stats)[TRIVIAL]++;
        for (const auto& wl : tmpWeightedLits) emitUnit(formula, -wl.lit);
        tmpWeightedLits.clear();
        n = 0;
        max_sum = 0;
        max_weight = 0;
    }
}

void PreEncoder::sort_literals() {
    std::stable_sort(tmpWeightedLits.begin(), tmpWeightedLits.end(), PBEnc::WeightedLit::compVariable_des);
}

void PreEncoder::loadAndNormalize(const std::vector<PBEnc::WeightedLit>& literals, PBEnc::Comparator comp,
                                  int64_t upper, int64_t lower, ClauseDatabase& formula) {
    tmpWeightedLits = literals;
    comparator = comp;
    leq = upper;
    geq = lower;
    n = static_cast<int32_t>(tmpWeightedLits.size());
    offset = 0;
    max_sum = 0;
    max_weight = 0;
    type = PB;
    all_ones = false;

    if (comparator == PBEnc::GEQ) {
        comparator = PBEnc::LEQ;
        leq = -geq;
        for (auto& wl : tmpWeightedLits) wl.weight = -wl.weight;
    }
    join_duplicat_literals();
    normalize_variables();
    leq += offset;
    geq += offset;
    remove_lits_with_w_greater_leq_and_check_isamk(formula);
    check_for_trivial_constraints(formula);
}

SimplePBConstraint PreEncoder::preEncodePBConstraint(const PBEnc::PBConstraint& constraint,
                                                     ClauseDatabase& formula) {
    const std::vector<int32_t>& conds = constraint.getConditionals();
    formula.addConditionals(conds);

    loadAndNormalize(constraint.getWeightedLiterals(), constraint.getComparator(), constraint.getLeq(),
                     constraint.getGeq(), formula);

    // Rewrites into another constraint that is pre-encoded afresh.
    auto restartWith = [&](PBEnc::PBConstraint rewritten) {
        rewritten.addConditionals(conds);
        dropConditionals(formula, conds.size());
        return preEncodePBConstraint(rewritten, formula);
    };

    enum class Next { FINISH, CLASSIFY, SORT, LEQ_RULES };
    Next next = Next::LEQ_RULES;

    if (type == DONTCARE) {
        next = Next::FINISH;
    } else if (comparator == PBEnc::BOTH) {
        if (geq == max_sum) {
            type = DONTCARE;
            (*stats)[TRIVIAL]++;
            for (const auto& wl : tmpWeightedLits) emitUnit(formula, wl.lit);
            next = Next::FINISH;
        } else if (leq >= max_sum) {
            return restartWith(PBEnc::PBConstraint(tmpWeightedLits, PBEnc::GEQ, geq));
        } else if (geq + leq > max_sum) {
            for (auto& wl : tmpWeightedLits) wl.lit = -wl.lit;
            return restartWith(PBEnc::PBConstraint(tmpWeightedLits, PBEnc::BOTH, max_sum - geq, max_sum - leq));
        } else if (geq <= 0) {
            comparator = PBEnc::LEQ;
            next = Next::CLASSIFY;
        } else if (geq == 1) {
            comparator = PBEnc::LEQ;
            emitAllLiterals(formula, false);
            (*stats)[SETTLED_BY_ONE_CLAUSE]++;
            return restartWith(PBEnc::PBConstraint(tmpWeightedLits, PBEnc::LEQ, leq));
        } else {
            classifyAs(encodableType());
            next = Next::SORT;
        }
    }

    if (next == Next::LEQ_RULES) {
        if (leq >= max_sum) {
            type = DONTCARE;
            (*stats)[TRIVIAL]++;
            next = Next::FINISH;
        } else if (n == 2) {
            settleByNotAllClause(formula);
            next = Next::FINISH;
        } else {
            next = Next::CLASSIFY;
        }
    }
    if (next == Next::CLASSIFY) {
        // n = L + 1 ones: only "not all true" is left.
        if (all_ones && n == leq + 1)
            settleByNotAllClause(formula);
        else
            classifyAs(encodableType());
        next = Next::SORT;
    }
    if (next == Next::SORT) sort_literals();

    dropConditionals(formula, conds.size());
    SimplePBConstraint result =
        comparator == PBEnc::BOTH
            ? SimplePBConstraint(max_sum, max_weight, type, tmpWeightedLits, PBEnc::BOTH, leq, geq)
            : SimplePBConstraint(max_sum, max_weight, type, tmpWeightedLits, PBEnc::LEQ, leq);
    result.addConditionals(conds);
    return result;
}
