/*
 * Implements three at-most-one encoders built from the pairwise encoder. Bimander splits the
 * literals into groups, forbids pairs inside each group and joins the groups with binary-code
 * clauses. Commander repeatedly groups the list, gives each group a fresh commander variable and
 * continues on the negated commanders until one group remains. k-product maps each literal to a
 * coordinate in k dimensions of auxiliary variables and recurses on each dimension. Its estimate
 * is a trial encoding unless k is 2.
 */
#include "pb_encoding/amo_group_encoders.hpp"

#include <algorithm>
#include <cmath>

#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/counting_clause_database.hpp"

using PBEnc::addClauseOf;

// ---- bimander ----

Bimander_amo_encoding::Bimander_amo_encoding(std::shared_ptr<PBConfigClass>& config)
    : AmoEncoder(config, "c encode with bimander amo"), naive_(config) {}

// Worked values for n = 10: mode 0 gives 5 groups, mode 1 gives ceil(√10) = 4, and any other mode
// uses the configured size.
int32_t Bimander_amo_encoding::groupCount(int32_t n) const {
    int32_t g;
    switch (config->bimander_group_mode) {
        case 0: g = static_cast<int32_t>(std::ceil(n / 2.0)); break;
        case 1: g = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(n)))); break;
        default: g = config->bimander_group_size; break;
    }
    return std::max(g, 1);  // fewer than one group cannot hold the literals
}

void Bimander_amo_encoding::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula,
                                          AuxVarManager& auxvars) {
    const int32_t n = static_cast<int32_t>(x.size());
    const int32_t g = groupCount(n);
    groups_.assign(static_cast<size_t>(g), {});
    int64_t next = 0;
    // Spreads n literals over g groups as evenly as possible: each boundary adds ceil(remaining /
    // groups left). For example, n = 10 and g = 4 give boundaries 3, 6, 8 and 10, so the groups
    // have sizes 3, 3, 2 and 2.
    int64_t boundary = static_cast<int64_t>(std::ceil(static_cast<double>(n) / g));
    // Stops once every literal is placed; any groups not reached stay empty.
    for (int32_t j = 0; j < g && next < n; ++j) {
        if (j > 0) {
            const int64_t left = g - (j - 1) - 1;
            boundary = left <= 0 ? n
                                 : boundary + static_cast<int64_t>(std::ceil(
                                                  static_cast<double>(n - boundary) / left));
        }
        for (; next < std::min<int64_t>(boundary, n); ++next)
            groups_[static_cast<size_t>(j)].push_back(x[static_cast<size_t>(next)]);
    }
    // An empty or single-literal group adds no clauses here.
    for (auto& group : groups_) naive_.encode_intern(group, formula);
    // One group already has every pair forbidden, so no binary code is needed.
    if (g == 1) return;
    addBinaryCodeClauses(groups_, bits_, formula, auxvars);
}

int64_t Bimander_amo_encoding::encodingValue(const SimplePBConstraint& constraint) {
    const int64_t n = constraint.getN();
    const double g = groupCount(static_cast<int32_t>(n));
    // Estimate: ceilLog2(g)·n + ceil(n²/(2g)) − ceil(n/2). The middle term counts pairwise clauses
    // within the groups.
    const double value = ceilLog2(static_cast<int64_t>(g)) * static_cast<double>(n) +
                         std::ceil(static_cast<double>(n * n) / (2 * g)) -
                         std::ceil(static_cast<double>(n) / 2);
    return static_cast<int64_t>(value);
}

// ---- commander ----

commander_encoding::commander_encoding(std::shared_ptr<PBConfigClass>& config)
    : AmoEncoder(config, "c encode with command encoder amo", false),
      naive_(config),
      groupSize_(config->commander_group_size) {}

void commander_encoding::encode_non_recursive(std::vector<int32_t>& literals,
                                              ClauseDatabase& formula, AuxVarManager&) {
    naive_.encode_intern(literals, formula);
}

void commander_encoding::encode_intern(std::vector<int32_t>& list, ClauseDatabase& formula,
                                       AuxVarManager& auxvars, bool atLeastOne) {
    // A group size below 2 would never shrink a level.
    const size_t s = static_cast<size_t>(std::max(groupSize_, 2));
    // Each pass closes a group at every s-th literal or at the last one. It encodes the group
    // pairwise and makes a commander c, with c implying that every member is false. With
    // atLeastOne, a further clause makes c true whenever the whole group is false. For example, s
    // = 3 and 7 literals give groups of 3, 3 and 1, and the next level has 3 literals.
    while (list.size() > s) {
        currentGroup_.clear();
        nextLevel_.clear();
        for (size_t p = 0; p < list.size(); ++p) {
            currentGroup_.push_back(list[p]);
            if (p % s != s - 1 && p + 1 != list.size()) continue;
            encode_non_recursive(currentGroup_, formula, auxvars);
            const int32_t c = auxvars.getVariable();
            nextLevel_.push_back(-c);
            if (atLeastOne) {
                currentGroup_.push_back(c);
                // c is pushed only for this clause and popped again, so the loop below pairs -c
                // with the group members alone.
                formula.addClause(currentGroup_);
                currentGroup_.pop_back();
            }
            for (int32_t g : currentGroup_) addClauseOf(formula, {-c, -g});
            currentGroup_.clear();
        }
        // The caller's vector is overwritten in place; after the loop it holds the top-level
        // negated commanders.
        list.swap(nextLevel_);
        // From the second level on, commanders are tied exactly to their groups. So any pass sets
        // this flag, and the final clause at 413 is added.
        atLeastOne = true;
    }
    encode_non_recursive(list, formula, auxvars);
    // When the first level ran without at-least-one clauses, its commanders are only forced false
    // by a true member. The final clause can then be met with no input literal true.
    if (atLeastOne) formula.addClause(list);
}

void commander_encoding::encode_intern(std::vector<int32_t>& list, ClauseDatabase& formula,
                                       AuxVarManager& auxvars) {
    encode_intern(list, formula, auxvars, false);
}

void commander_encoding::encodeLiterals(const SimplePBConstraint& constraint,
                                        ClauseDatabase& formula, AuxVarManager& auxvars) {
    encode_intern(literals_, formula, auxvars, isExactlyOne(constraint));
}

int64_t commander_encoding::encodingValue(const SimplePBConstraint& constraint) {
    // Uses the same clamp as encode_intern, so the estimate assumes the same group size.
    const double s = std::max(config->commander_group_size, 2);  // as encode_intern
    const double n = constraint.getN();
    // The factor (1/s)/(1−1/s) equals 1/(s−1). For example, s = 3 and n = 10 give v = 5 and a
    // result of (4·3·0.5 + 1)·5 = 35.
    const double v = std::trunc(n * (1 / s) / (1 - 1 / s));
    return static_cast<int64_t>(((s + 1) * s * 0.5 + 1) * v);
}

// ---- k-product ----

k_Product::k_Product(std::shared_ptr<PBConfigClass>& config)
    : AmoEncoder(config, "c encode with k-product amo"),
      naive_(config),
      minSize_(config->k_product_min_split_size),
      k_(config->k_product_k) {}

void k_Product::encode_non_recursive(std::vector<int32_t>& literals, ClauseDatabase& formula,
                                     AuxVarManager&) {
    naive_.encode_intern(literals, formula);
}

void k_Product::encode_intern(std::vector<int32_t>& x, ClauseDatabase& formula,
                              AuxVarManager& auxvars) {
    const size_t n = x.size();
    if (n <= 1) return;
    const uint64_t minSize = static_cast<uint64_t>(static_cast<int64_t>(minSize_));
    if (n == 2) {
        // A literal and its negation can never both be true, which covers the {v, -v} dimensions
        // built below.
        if (x[1] == -x[0]) return;
        // Two literals are split only when the minimum split size is at most 2; otherwise they get
        // their single pairwise clause.
        if (minSize > 2) {
            encode_non_recursive(x, formula, auxvars);
            return;
        }
    } else if (static_cast<uint64_t>(n) < minSize) {
        encode_non_recursive(x, formula, auxvars);
        return;
    }
    // k = 1 would recurse on a list of the same length.
    const int32_t k = std::max(k_, 2);
    std::vector<std::vector<int32_t>> dims(static_cast<size_t>(k));
    double r = static_cast<double>(n);
    // Each of the first k−1 dimensions gets p = ceil(r^(1/k)) variables, and r shrinks to
    // ceil(r/p). For example, n = 10 and k = 2 give p = 4, then r = 3 for the last dimension.
    for (int32_t d = 0; d + 1 < k; ++d) {
        const int64_t p = static_cast<int64_t>(std::ceil(std::pow(r, 1.0 / k)));
        auto& dim = dims[static_cast<size_t>(d)];
        // A two-value dimension uses one variable and its negation, which needs no clauses when
        // recursed on.
        if (p == 2) {
            const int32_t v = auxvars.getVariable();
            dim = {v, -v};
        } else {
            for (int64_t i = 0; i < p; ++i) dim.push_back(auxvars.getVariable());
        }
        r = std::ceil(r / static_cast<double>(p));
    }
    for (int64_t i = 0; i < static_cast<int64_t>(r); ++i)
        dims.back().push_back(auxvars.getVariable());

    // Literal i gets the mixed-radix digits of i as coordinates; for example, 4×3 gives i = 6 →
    // (2, 1). The sizes multiply to at least n, so distinct literals differ in some dimension,
    // where the recursion allows only one true variable.
    for (size_t i = 0; i < n; ++i) {
        size_t q = 1;
        for (const auto& dim : dims) {
            const size_t coordinate = (i / q) % dim.size();
            addClauseOf(formula, {-x[i], dim[coordinate]});
            q *= dim.size();
        }
    }
    for (auto& dim : dims) encode_intern(dim, formula, auxvars);
}

bool k_Product::estimateIsFormula() const { return config->k_product_k == 2; }

int64_t k_Product::encodingValue(const SimplePBConstraint& constraint) {
    const int64_t n = constraint.getN();
    if (config->k_product_k == 2) {
        const double dn = static_cast<double>(n);
        // Closed formula for k = 2: 4√n + 2n + n^¼, rounded up.
        return static_cast<int64_t>(
            std::ceil(4 * std::sqrt(dn) + static_cast<double>(2 * n) + std::pow(dn, 0.25)));
    }
    // Otherwise encodes into a clause-counting database with a separate variable manager starting
    // at 1000000, leaving the real manager untouched. literals_ is overwritten and, for a BOTH
    // comparator, the at-least-one clause is counted too.
    CountingClauseDatabase counter(config);
    AuxVarManager scratch(1000000);
    loadLiterals(constraint);
    if (constraint.getComparator() == PBEnc::Comparator::BOTH) counter.addClause(literals_);
    encode_intern(literals_, counter, scratch);
    return static_cast<int64_t>(counter.getNumberOfClauses());
}
