#include "pb_encoding/bdd_encoder.hpp"

#include <algorithm>
#include <iostream>

#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/counting_clause_database.hpp"

using PBEnc::addClauseOf;

namespace {

constexpr int kScratchFirstVariable = 1000000;

// Where a diagram's variables and clauses go: the database and variable
// supply of an encoding, or, for a trial, a scratch supply and a count.
struct DatabaseSink {
    ClauseDatabase& formula;
    AuxVarManager& auxvars;
    int variable() { return auxvars.getVariable(); }
    void clause(std::initializer_list<int> lits) { addClauseOf(formula, lits); }
};

struct CountingSink {
    AuxVarManager auxvars{kScratchFirstVariable};
    int64_t clauses = 0;
    int variable() { return auxvars.getVariable(); }
    void clause(std::initializer_list<int>) { ++clauses; }
};

// Whether the constraint is "at most k of n distinct literals" with
// 1 <= k <= n - 2 and variables below the trial's scratch variables.
bool isPlainAtMostK(const SimplePBConstraint& c) {
    const int64_t n = c.getN();
    const int64_t k = c.getLeq();
    if (c.getComparator() != PBEnc::Comparator::LEQ || k < 1 || k > n - 2 || c.getMaxSum() != n)
        return false;
    std::vector<int> literals;
    literals.reserve(static_cast<size_t>(n));
    for (const auto& wl : c.getWeightedLiterals()) {
        if (wl.weight != 1 || wl.lit <= -kScratchFirstVariable || wl.lit >= kScratchFirstVariable)
            return false;
        literals.push_back(wl.lit);
    }
    std::sort(literals.begin(), literals.end());
    return std::adjacent_find(literals.begin(), literals.end()) == literals.end();
}

// The diagram of at most k of n literals of weight 1, counted: node (i, s),
// with i literals decided and s of them true, is inner when s <= k and
// s + n - i > k. Every inner node is made once (all differ, none has equal
// children) with two clauses, one when its low child is true
// (s + n - i = k + 1); the node of the last literal is its negation, with
// none. The root, (0, 0), adds its two clauses last.
struct AtMostKDiagram {
    int64_t clauses = 0;
    int64_t variables = 0;
};

AtMostKDiagram atMostKDiagram(int64_t n, int64_t k) {
    AtMostKDiagram d;
    for (int64_t i = 0; i + 1 < n; ++i) {
        const int64_t lowest = std::max<int64_t>(0, k + 1 - n + i);
        const int64_t highest = std::min(i, k);
        if (highest < lowest) continue;
        d.variables += highest - lowest + 1;
        d.clauses += 2 * (highest - lowest + 1) - (k + 1 - n + i >= 0 ? 1 : 0);
    }
    return d;
}

struct LiteralKey {
    int literal;
    bool operator==(const LiteralKey& o) const { return literal == o.literal; }
    uint64_t hash() const { return static_cast<uint32_t>(literal); }
};

}  // namespace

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

// bddEncode into a counting database, without the database: the same
// diagram, counted as it is built.
int64_t BDD_Encoder::trialEncoding(const SimplePBConstraint& constraint, int64_t budget) {
    standInForCountingDatabase(config);
    if (isPlainAtMostK(constraint)) {
        // The last budget check comes before the root's two clauses.
        const AtMostKDiagram d = atMostKDiagram(constraint.getN(), constraint.getLeq());
        tooBig = d.clauses - 2 > budget;
        if (tooBig) return -1;
        return valueFunction(d.clauses + 2, d.variables);
    }
    prepare(constraint);
    CountingSink sink;
    trueLiteral = sink.variable();
    sink.clause({trueLiteral});
    const int root = buildDiagram(constraint, sink, false, budget);
    tables.clear();
    if (root == 0) return -1;
    sink.clause({root});
    return valueFunction(sink.clauses,
                         static_cast<int64_t>(sink.auxvars.getBiggestReturnedAuxVar()) - kScratchFirstVariable);
}

void BDD_Encoder::bddEncode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                            AuxVarManager& auxvars, bool unlimited, int64_t budget) {
    prepare(constraint);
    trueLiteral = auxvars.getVariable();
    addClauseOf(formula, {trueLiteral});
    if (config->use_recursive_bdd && unlimited && constraint.getComparator() == PBEnc::Comparator::LEQ)
        recusiveEncoding(constraint, formula, auxvars);
    else
        iterativeEncoding(constraint, formula, auxvars, unlimited, budget);
    tables.clear();
}

void BDD_Encoder::prepare(const SimplePBConstraint& constraint) {
    tooBig = false;
    limit = constraint.getLeq() + 1;
    sortedLiterals = constraint.getWeightedLiterals();
    std::stable_sort(sortedLiterals.begin(), sortedLiterals.end(),
                     PBEnc::WeightedLit::compVariable_des);
    resetTables();
}

void BDD_Encoder::resetTables() {
    tables.clear();
    tableOf.clear();
    PBEnc::FlatHashMap<LiteralKey, uint32_t> seen;
    for (const auto& wl : sortedLiterals) {
        if (const uint32_t* known = seen.find({wl.lit})) {
            tableOf.push_back(*known);
            continue;
        }
        const auto index = static_cast<uint32_t>(tables.size());
        seen.assign({wl.lit}, index);
        tableOf.push_back(index);
        tables.emplace_back();
    }
}

void BDD_Encoder::recusiveEncoding(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                   AuxVarManager& auxvars) {
    iterativeEncoding(constraint, formula, auxvars, true, 0);
}

void BDD_Encoder::iterativeEncoding(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                                    AuxVarManager& auxvars, bool unlimited, int64_t budget) {
    // Called on its own, after an encoding has emptied the tables.
    if (tables.empty()) resetTables();
    DatabaseSink sink{formula, auxvars};
    const int root = buildDiagram(constraint, sink, unlimited, budget);
    if (root == 0) return;
    PBEnc::ConditionalScope conditionals(formula, constraint.getConditionals());
    addClauseOf(formula, {root});
}

template <typename Sink>
int BDD_Encoder::buildDiagram(const SimplePBConstraint& constraint, Sink& sink, bool unlimited,
                              int64_t budget) {
    const size_t n = sortedLiterals.size();
    const bool both = constraint.getComparator() == PBEnc::Comparator::BOTH;
    const int64_t lower = both ? constraint.getGeq() : 0;
    const int T = trueLiteral;
    const bool reuse = config->bdd_reuse_nodes;
    // With every literal in its own position, a literal's nodes are made
    // only while its frame is on top. Its memo is then read on the first
    // visit only, and a node whose child was made while the frame was open
    // cannot be in its table: every node there was finished before.
    const bool distinct = tables.size() == n;
    buildStack.assign(n + 1, build_data{});
    buildStack[0].remainingSum = constraint.getMaxSum();

    auto clause = [&](std::initializer_list<int> lits) {
        sink.clause(lits);
        --budget;
    };

    size_t i = 0;
    while (true) {
        if (budget < 0 && !unlimited) {
            tooBig = true;
            return 0;
        }
        build_data& frame = buildStack[i];
        const int64_t s = frame.sum;
        const int64_t r = frame.remainingSum;
        int result = 0;
        bool made = false;
        if (lower <= s && s + r < limit) {
            result = T;
        } else if (s + r < lower || s >= limit) {
            result = -T;
        } else {
            const int x = sortedLiterals[i].lit;
            const int64_t w = sortedLiterals[i].weight;
            LiteralTables& nodes = tables[tableOf[i]];
            const int* memo = nullptr;
            if ((!distinct || frame.high == 0) && (memo = nodes.bySum.find({s}))) {
                result = *memo;
            } else if (frame.high == 0) {
                buildStack[i + 1] = build_data{r - w, s + w};
                ++i;
                continue;
            } else if (frame.low == 0) {
                buildStack[i + 1] = build_data{r - w, s};
                ++i;
                continue;
            } else {
                const int high = frame.high;
                const int low = frame.low;
                const int* shared = nullptr;
                if (high == low) {
                    result = high;
                    made = frame.newHigh;
                } else if (reuse && !(distinct && (frame.newHigh || frame.newLow)) &&
                           (shared = nodes.byChildren.find({high, low}))) {
                    result = *shared;
                } else {
                    if (high == -T && low == T) {
                        result = -x;
                    } else {
                        const int v = sink.variable();
                        result = v;
                        made = true;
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
                    nodes.bySum.assign({s}, result);
                    if (reuse) nodes.byChildren.assign({high, low}, result);
                }
            }
        }
        if (i == 0) return result;
        --i;
        build_data& parent = buildStack[i];
        if (parent.high == 0) {
            parent.high = result;
            parent.newHigh = made;
        } else {
            parent.low = result;
            parent.newLow = made;
        }
    }
}
