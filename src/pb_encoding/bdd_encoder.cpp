#include "pb_encoding/bdd_encoder.hpp"

#include <algorithm>
#include <iostream>

#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/counting_clause_database.hpp"

using PBEnc::addClauseOf;

BDD_Encoder::BDD_Encoder(std::shared_ptr<PBConfigClass>& config) : Encoder(config) {}

void BDD_Encoder::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                         AuxVarManager& auxvars) {
    if (config->print_used_encodings) std::cout << "c encode with BDD encoding" << std::endl;
    bddEncode(constraint, formula, auxvars, true, 0);
}

int64_t BDD_Encoder::encodingValue(const SimplePBConstraint& constraint) {
    return trialEncoding(constraint, config->max_clauses_per_constraint);
}

int64_t BDD_Encoder::encodingValueBelow(const SimplePBConstraint& constraint, int64_t bound) {
    // A finished diagram counts the unit clauses of trueLiteral and of the
    // root besides its budgeted clauses; with more than bound - 3 of those
    // spent, it can no longer end below bound.
    const int64_t budget = bound < 3 ? -1 : bound - 3;
    return trialEncoding(constraint, std::min(budget, config->max_clauses_per_constraint));
}

int64_t BDD_Encoder::trialEncoding(const SimplePBConstraint& constraint, int64_t budget) {
    CountingClauseDatabase counter(config);
    AuxVarManager scratch(1000000);
    bddEncode(constraint, counter, scratch, false, budget);
    if (tooBig) return -1;
    return valueFunction(static_cast<int64_t>(counter.getNumberOfClauses()),
                         static_cast<int64_t>(scratch.getBiggestReturnedAuxVar()) - 1000000);
}

void BDD_Encoder::bddEncode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                            AuxVarManager& auxvars, bool unlimited, int64_t budget) {
    tooBig = false;
    nodeMemo.clear();
    nodeTable.clear();
    limit = constraint.getLeq() + 1;
    sortedLiterals = constraint.getWeightedLiterals();
    std::stable_sort(sortedLiterals.begin(), sortedLiterals.end(),
                     PBEnc::WeightedLit::compVariable_des);
    trueLiteral = auxvars.getVariable();
    addClauseOf(formula, {trueLiteral});
    if (config->use_recursive_bdd && unlimited && constraint.getComparator() == PBEnc::Comparator::LEQ)
        recusiveEncoding(constraint, formula, auxvars);
    else
        iterativeEncoding(constraint, formula, auxvars, unlimited, budget);
    nodeMemo.clear();
    nodeTable.clear();
}

void BDD_Encoder::recusiveEncoding(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                   AuxVarManager& auxvars) {
    iterativeEncoding(constraint, formula, auxvars, true, 0);
}

void BDD_Encoder::iterativeEncoding(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                    AuxVarManager& auxvars, bool unlimited, int64_t budget) {
    const size_t n = sortedLiterals.size();
    const bool both = constraint.getComparator() == PBEnc::Comparator::BOTH;
    const int64_t lower = both ? constraint.getGeq() : 0;
    const int T = trueLiteral;
    const bool reuse = config->bdd_reuse_nodes;
    buildStack.assign(n + 1, build_data{});
    buildStack[0].remainingSum = constraint.getMaxSum();

    auto clause = [&](std::initializer_list<int> lits) {
        addClauseOf(formula, lits);
        --budget;
    };

    size_t i = 0;
    int root = 0;
    while (true) {
        if (budget < 0 && !unlimited) {
            tooBig = true;
            return;
        }
        build_data& frame = buildStack[i];
        const int64_t s = frame.sum;
        const int64_t r = frame.remainingSum;
        int result = 0;
        if (lower <= s && s + r < limit) {
            result = T;
        } else if (s + r < lower || s >= limit) {
            result = -T;
        } else {
            const int x = sortedLiterals[i].lit;
            const int64_t w = sortedLiterals[i].weight;
            if (const int* memo = nodeMemo.find({x, s})) {
                result = *memo;
            } else if (frame.high == 0) {
                buildStack[i + 1] = build_data{r - w, s + w, 0, 0, 0};
                ++i;
                continue;
            } else if (frame.low == 0) {
                buildStack[i + 1] = build_data{r - w, s, 0, 0, 0};
                ++i;
                continue;
            } else {
                const int high = frame.high;
                const int low = frame.low;
                const int* shared = nullptr;
                if (high == low) {
                    result = high;
                } else if (reuse && (shared = nodeTable.find({x, high, low}))) {
                    result = *shared;
                } else {
                    if (high == -T && low == T) {
                        result = -x;
                    } else {
                        const int v = auxvars.getVariable();
                        result = v;
                        if (!both) {
                            if (low != T) clause({low, -v});
                            if (high == -T)
                                clause({-x, -v});
                            else
                                clause({high, -x, -v});
                        } else {
                            if (high != T) {
                                if (high == -T)
                                    clause({-v, -x});
                                else
                                    clause({-v, -x, high});
                            }
                            if (low != T) {
                                if (low == -T)
                                    clause({-v, x});
                                else
                                    clause({-v, x, low});
                            }
                            if (high != T && low != T) {
                                if (high == -T)
                                    clause({-v, low});
                                else if (low == -T)
                                    clause({-v, high});
                                else
                                    clause({-v, high, low});
                            }
                        }
                    }
                    nodeMemo.assign({x, s}, result);
                    if (reuse) nodeTable.assign({x, high, low}, result);
                }
            }
        }
        if (i == 0) {
            root = result;
            break;
        }
        --i;
        build_data& parent = buildStack[i];
        if (parent.high == 0)
            parent.high = result;
        else
            parent.low = result;
    }
    PBEnc::ConditionalScope conditionals(formula, constraint.getConditionals());
    addClauseOf(formula, {root});
}
