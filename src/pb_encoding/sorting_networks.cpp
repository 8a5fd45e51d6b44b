#include "pb_encoding/sorting_networks.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>

#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/formula_builders.hpp"

namespace {

using F = std::shared_ptr<FormulaClass>;
using Digits = std::vector<std::vector<F>>;

constexpr int32_t kNoCost = std::numeric_limits<int32_t>::max();

int32_t clampCost(int64_t value) {
    return value > kNoCost ? kNoCost : static_cast<int32_t>(value);
}

// Weights as (value, multiplicity) groups in ascending value order: the base
// search only needs the multiset, and deep down most quotients coincide.
using WeightGroups = std::vector<std::pair<int64_t, int64_t>>;

WeightGroups groupsOf(std::vector<int64_t> weights) {
    std::sort(weights.begin(), weights.end());
    WeightGroups groups;
    for (int64_t w : weights) {
        if (!groups.empty() && groups.back().first == w)
            ++groups.back().second;
        else
            groups.emplace_back(w, 1);
    }
    return groups;
}

// Sum of the weights; empty when a 64-bit running sum would turn negative.
std::optional<int64_t> checkedSum(const WeightGroups& groups) {
    int64_t sum = 0;
    for (const auto& [value, count] : groups) {
        int64_t part;
        if (__builtin_mul_overflow(value, count, &part) || __builtin_add_overflow(sum, part, &sum) || sum < 0)
            return std::nullopt;
    }
    return sum;
}

// The weights' sum when one sorter of that many inputs stays below 2^31 - 1.
std::optional<int32_t> singleSorterCost(const std::vector<int64_t>& weights) {
    int64_t total = 0;
    for (int64_t w : weights)
        if (__builtin_add_overflow(total, w, &total) || total < 0) return std::nullopt;
    if (total > kNoCost - 1) return std::nullopt;
    return static_cast<int32_t>(total);
}

int64_t countOf(const WeightGroups& groups) {
    int64_t count = 0;
    for (const auto& group : groups) count += group.second;
    return count;
}

// Remainders' sum and the positive quotients of the weights by p.
int64_t splitByRadix(const WeightGroups& groups, int p, WeightGroups& quotients) {
    int64_t rest = 0;
    quotients.clear();
    for (const auto& [value, count] : groups) {
        rest += (value % p) * count;
        const int64_t q = value / p;
        if (q <= 0) continue;
        if (!quotients.empty() && quotients.back().first == q)
            quotients.back().second += count;
        else
            quotients.emplace_back(q, count);
    }
    return rest;
}

// a or b, as the negated conjunction of the negations (b negated first).
F orOf(const F& a, const F& b) {
    const F nb = ~b;
    const F na = ~a;
    return ~AND(na, nb);
}

// The comparator on positions i and j: larger value first.
void comparator(std::vector<F>& v, std::size_t i, std::size_t j) {
    const F a = v[i];
    const F b = v[j];
    v[i] = orOf(a, b);
    v[j] = AND(a, b);
}

// Batcher's merge of the m entries v[begin], v[begin + stride], ... whose
// first and second halves are sorted: the even and the odd entries are
// merged first, then neighbours are compared.
void oddEvenMerge(std::vector<F>& v, std::size_t begin, std::size_t m, std::size_t stride) {
    if (m == 2) {
        comparator(v, begin, begin + stride);
        return;
    }
    oddEvenMerge(v, begin, m / 2, 2 * stride);
    oddEvenMerge(v, begin + stride, m / 2, 2 * stride);
    for (std::size_t i = 1; i + 1 < m; i += 2) comparator(v, begin + i * stride, begin + (i + 1) * stride);
}

void oddEvenSort(std::vector<F>& v) {
    const std::size_t n = v.size();
    if (n <= 1) return;
    std::size_t s = 1;
    while (s < n) s <<= 1;
    v.resize(s, _false_);
    for (std::size_t i = 2; i <= s; i <<= 1)
        for (std::size_t j = 0; j + i <= s; j += i) oddEvenMerge(v, j, i, 1);
    v.resize(n);
}

void buildSorter(const std::vector<F>& ps, const std::vector<int64_t>& cs, std::vector<F>& out) {
    out.clear();
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const int32_t times = static_cast<int32_t>(cs[i]);
        for (int32_t t = 0; t < times; ++t) out.push_back(ps[i]);
    }
    oddEvenSort(out);
}

// Digit d < |base| holds base[d] - 1 formulas (formula k: digit >= k+1); the
// last digit is the unary count of what is left over.
void buildDigits(std::vector<F> ps, std::vector<int64_t> cs, const std::vector<int32_t>& base, Digits& digits) {
    std::vector<F> carry;
    for (std::size_t d = 0;; ++d) {
        if (d == base.size()) {
            for (const F& c : carry) {
                ps.push_back(c);
                cs.push_back(1);
            }
            digits.emplace_back();
            buildSorter(ps, cs, digits.back());
            return;
        }
        const int64_t radix = base[d];
        std::vector<F> quotientLits, remainderLits;
        std::vector<int64_t> quotientWeights, remainderWeights;
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const int64_t q = cs[i] / radix;
            const int64_t r = cs[i] % radix;
            if (q > 0) {
                quotientLits.push_back(ps[i]);
                quotientWeights.push_back(q);
            }
            if (r > 0) {
                remainderLits.push_back(ps[i]);
                remainderWeights.push_back(r);
            }
        }
        for (const F& c : carry) {
            remainderLits.push_back(c);
            remainderWeights.push_back(1);
        }
        std::vector<F> result;
        buildSorter(remainderLits, remainderWeights, result);
        const std::size_t len = result.size();
        const std::size_t b = static_cast<std::size_t>(radix);

        carry.clear();
        for (std::size_t i = b - 1; i < len; i += b) carry.push_back(result[i]);

        std::vector<F> digit;
        for (std::size_t k = 0; k + 1 < b; ++k) {
            F out = _false_;
            for (std::size_t j = 0; j < len; j += b) {
                if (j + k >= len) continue;
                const F x = (j + b - 1 >= len) ? _true_ : ~result[j + b - 1];
                out = orOf(out, AND(result[j + k], x));
            }
            digit.push_back(out);
        }
        digits.push_back(std::move(digit));
        ps = std::move(quotientLits);
        cs = std::move(quotientWeights);
    }
}

std::vector<int64_t> limitDigits(int64_t bound, const std::vector<int32_t>& base) {
    std::vector<int64_t> result;
    for (int32_t radix : base) {
        result.push_back(bound % radix);
        bound /= radix;
    }
    result.push_back(bound);
    return result;
}

F digitAt(const std::vector<F>& digit, int64_t index) {
    if (index >= 0 && static_cast<uint64_t>(index) < digit.size()) return digit[static_cast<std::size_t>(index)];
    return _false_;
}

// True exactly when the number written by the first n digits is at least the
// one written by the first n limit digits (most significant digit decides).
F digitsAtLeast(std::size_t n, const std::vector<int64_t>& lim, const Digits& digits) {
    if (n == 0) return _true_;
    F result;
    for (std::size_t level = 1; level <= n; ++level) {
        const int64_t d = lim[level - 1];
        const std::vector<F>& top = digits[level - 1];
        const F b = d == 0 ? _true_ : digitAt(top, d - 1);
        result = level == 1 ? b : orOf(digitAt(top, d), AND(b, result));
    }
    return result;
}

F buildDigitConstraint(const std::vector<F>& literals, const std::vector<int64_t>& weights,
                       const std::vector<int32_t>& base, std::optional<int64_t> lo, std::optional<int64_t> hi) {
    Digits digits;
    if (base.empty()) {
        digits.emplace_back();
        buildSorter(literals, weights, digits.back());
    } else {
        buildDigits(literals, weights, base, digits);
    }
    // A sum can never exceed the largest 64-bit number.
    if (hi && *hi == std::numeric_limits<int64_t>::max()) hi.reset();

    F upper = _true_;
    if (hi) {
        const std::vector<int64_t> hiDigits = limitDigits(*hi + 1, base);
        upper = ~digitsAtLeast(hiDigits.size(), hiDigits, digits);
    }
    F lower = _true_;
    if (lo) {
        const std::vector<int64_t> loDigits = limitDigits(*lo, base);
        lower = digitsAtLeast(loDigits.size(), loDigits, digits);
    }
    return AND(lower, upper);
}

}  // namespace

SortingNetworks::SortingNetworks(std::shared_ptr<PBConfigClass>& config)
    : Encoder(config), primes{2, 3, 5, 7, 11, 13, 17} {}

int64_t SortingNetworks::encodingValue(const SimplePBConstraint& constraint) {
    std::vector<int64_t> weights;
    weights.reserve(constraint.getWeightedLiterals().size());
    for (const auto& wl : constraint.getWeightedLiterals()) {
        // Node codes hold variables below 2^30 only.
        if (wl.lit <= -(1 << 30) || wl.lit >= (1 << 30)) return -1;
        weights.push_back(wl.weight);
    }
    // Weights summing below 2^31 - 1 need no search: one sorter will do.
    if (!singleSorterCost(weights)) {
        int32_t cost = kNoCost;
        cachedBase(weights, cost);
        if (cost == kNoCost) return -1;
    }
    return config->max_clauses_per_constraint - 1;
}

const std::vector<int32_t>& SortingNetworks::cachedBase(const std::vector<int64_t>& weights, int32_t& cost) {
    if (searchedCost < 0 || weights != searchedWeights) {
        int32_t found = kNoCost;
        std::vector<int32_t> base = chooseBase(weights, found);
        searchedCost = -1;
        searchedWeights = weights;
        searchedBase = std::move(base);
        searchedCost = found;
    }
    cost = searchedCost;
    return searchedBase;
}

void SortingNetworks::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula, AuxVarManager& auxvars) {
    if (config->print_used_encodings) std::cout << "c encode with sorting networks" << std::endl;
    PBEnc::ConditionalScope scope(formula, constraint.getConditionals());
    F f = buildConstraint(constraint);
    formula.addFormula(f, auxvars);
    // The constructors' scratch list still holds children of the last node
    // built, which keep most of the network alive; release it with f.
    f.reset();
    FormulaClass::nodes.clear();
}

void SortingNetworks::optimizeBase(std::vector<int64_t>& seq, int32_t carry, int32_t cost,
                                   std::vector<int32_t>& base, int32_t& bestCost, std::vector<int32_t>& bestBase) {
    SearchedStates searched;
    searchBase(groupsOf(seq), carry, cost, 1, base, bestCost, bestBase, searched);
}

// The plain depth-first search, with three cuts that never drop a base the
// full search would take (it replaces the best only on a strictly lower
// cost, and every cut subtree holds only bases costing at least the best):
// - no weights left: every extension costs at least as much as stopping;
// - every remaining weight adds at least 1 to any base below this node;
// - a node whose weights were already searched (same radix product) with a
//   carry and cost no larger: its bases cost at least as much, position by
//   position, and it was searched before this one.
void SortingNetworks::searchBase(const std::vector<std::pair<int64_t, int64_t>>& seq, int32_t carry, int32_t cost, uint64_t product,
                                 std::vector<int32_t>& base, int32_t& bestCost, std::vector<int32_t>& bestBase,
                                 SearchedStates& searched) {
    if (cost >= bestCost) return;
    const std::optional<int64_t> sum = checkedSum(seq);
    if (!sum) return;
    if (cost + *sum < bestCost) {
        bestBase = base;
        bestCost = static_cast<int32_t>(cost + *sum);
    }
    if (seq.empty() || cost + countOf(seq) >= bestCost) return;

    auto& states = searched[product];
    for (const auto& [seenCarry, seenCost] : states)
        if (seenCarry <= carry && seenCost <= cost) return;
    states.erase(std::remove_if(states.begin(), states.end(),
                                [&](const std::pair<int32_t, int32_t>& s) {
                                    return s.first >= carry && s.second >= cost;
                                }),
                 states.end());
    states.emplace_back(carry, cost);

    WeightGroups next;
    for (int p : primes) {
        const int64_t rest = carry + splitByRadix(seq, p, next);
        uint64_t nextProduct = 0;  // irrelevant once the product overflows: no weight is left then
        if (__builtin_mul_overflow(product, static_cast<uint64_t>(p), &nextProduct)) nextProduct = 0;
        base.push_back(p);
        searchBase(next, clampCost(rest / p), clampCost(cost + rest), nextProduct, base, bestCost, bestBase,
                   searched);
        base.pop_back();
    }
}

std::vector<int32_t> SortingNetworks::chooseBase(const std::vector<int64_t>& weights, int32_t& bestCost) {
    bestCost = singleSorterCost(weights).value_or(kNoCost);
    std::vector<int32_t> bestBase;
    SearchedStates searched;
    const WeightGroups groups = groupsOf(weights);
    WeightGroups next;
    std::vector<int32_t> base;
    for (int p : primes) {
        const int64_t rest = splitByRadix(groups, p, next);
        base.assign({p});
        searchBase(next, clampCost(rest / p), clampCost(rest), static_cast<uint64_t>(p), base, bestCost, bestBase,
                   searched);
    }
    return bestBase;
}

std::shared_ptr<FormulaClass> SortingNetworks::buildConstraint(const SimplePBConstraint& constraint) {
    std::vector<F> literals;
    std::vector<int64_t> weights;
    literals.reserve(constraint.getWeightedLiterals().size());
    weights.reserve(constraint.getWeightedLiterals().size());
    for (const auto& wl : constraint.getWeightedLiterals()) {
        literals.push_back(FormulaClass::newLiteral(wl.lit));
        weights.push_back(wl.weight);
    }

    int32_t bestCost = kNoCost;
    const std::vector<int32_t> bestBase = cachedBase(weights, bestCost);
    if (bestCost == kNoCost)
        throw std::invalid_argument("SortingNetworks: no mixed-radix base keeps the sorters below 2^31 inputs");

    if (constraint.getComparator() == PBEnc::BOTH)
        return buildDigitConstraint(literals, weights, bestBase, constraint.getGeq(), constraint.getLeq());
    return buildDigitConstraint(literals, weights, bestBase, std::nullopt, constraint.getLeq());
}
