/*
 * Encodes an at-most bound on a weighted sum as a chain of unary counters, one per binary digit of
 * the weights. Level i counts the literals whose weight has bit i set, plus the carry (half the
 * true outputs) of level i - 1, and its output at the threshold count is forbidden. A constant
 * tare enters through a true literal, so the threshold becomes a multiple of the top digit. encode
 * can instead split on each literal, encoding the rest under a guard so that it binds only when
 * that literal is true.
 */
#include "pb_encoding/binary_merge.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/sorting.hpp"

using PBEnc::addClauseOf;
using PBEnc::ConditionalScope;
using PBEnc::Sorting;

namespace {

// As the split variant decides it: floor(log2 w) = log2 w in double precision.
bool isPowerOfTwo(int64_t w) {
    const double log = std::log2(static_cast<double>(w));
    return std::floor(log) == log;
}

// Outputs 1, 3, 5, ... of a sorted unary count: t true outputs leave floor(t/2) of these true, the
// pairs carried into the next binary digit.
std::vector<int> everySecond(const std::vector<int>& outputs) {
    std::vector<int> carry;
    for (size_t i = 1; i < outputs.size(); i += 2) carry.push_back(outputs[i]);
    return carry;
}

// Forbids `output`, guarded when a guard is given, under the conditionals.
void forbid(ClauseDatabase& db, const std::vector<int>& conditionals, int guard, int output) {
    ConditionalScope scope(db, conditionals);
    if (guard != 0)
        addClauseOf(db, {guard, -output});
    else
        addClauseOf(db, {-output});
}

}  // namespace

BinaryMerge::BinaryMerge(std::shared_ptr<PBConfigClass>& config) : Encoder(config) {}

// A BOTH comparator gets -1; otherwise clauses and variables are both estimated as ceil(log2 W) *
// ceil(log2 leq)^2 * n.
int64_t BinaryMerge::encodingValue(const SimplePBConstraint& constraint) {
    if (constraint.getComparator() == PBEnc::Comparator::BOTH) return -1;
    const double logW = std::ceil(std::log2(static_cast<double>(constraint.getMaxWeight())));
    const double logK = std::ceil(std::log2(static_cast<double>(constraint.getLeq())));
    const int64_t value =
        static_cast<int64_t>(logW * logK * logK * static_cast<double>(constraint.getN()));
    return valueFunction(value, value);
}

void BinaryMerge::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                         AuxVarManager& auxvars) {
    if (config->print_used_encodings)
        std::cout << "c encode with binary merge encoding" << std::endl;
    if (!config->binary_merge_split_literal) {
        binary_merge(constraint, formula, auxvars, 0);
        return;
    }
    const bool preferNonPowerOfTwo = config->binary_merge_prefer_non_power_of_two;
    const auto& literals = constraint.getWeightedLiterals();
    // Set when a power-of-two weight is passed over, so that the whole constraint is still encoded
    // unguarded after the loop.
    bool passedOver = false;
    for (size_t j = 0; j < literals.size(); ++j) {
        const int x = literals[j].lit;
        const int64_t w = literals[j].weight;
        if (preferNonPowerOfTwo && isPowerOfTwo(w)) {
            passedOver = true;
            continue;
        }
        // The constraint without literal j; the last literal moves into its slot, so order is not
        // kept.
        std::vector<PBEnc::WeightedLit> rest = literals;
        rest[j] = rest.back();
        rest.pop_back();
        int64_t maxWeight = constraint.getMaxWeight();
        PBTYPE type = constraint.getType();
        // Removing a heaviest literal means the maximum weight of the rest is recomputed, and the
        // type is then set to PB.
        if (w == constraint.getMaxWeight()) {
            maxWeight = 0;
            for (const auto& wl : rest) maxWeight = std::max(maxWeight, wl.weight);
            type = PBTYPE::PB;
        }
        // With x true the rest may sum to at most leq - w; guard -x puts -x into each enforcing
        // clause, so they constrain nothing while x is false.
        const int64_t bound = constraint.getLeq() - w;
        SimplePBConstraint part(constraint.getMaxSum() - w, maxWeight, type, rest, PBEnc::Comparator::LEQ,
                                bound);
        part.addConditionals(constraint.getConditionals());
        // A bound below 1 is written directly as -x or -r for every other literal r, with no
        // counter.
        if (bound < 1) {
            ConditionalScope scope(formula, part.getConditionals());
            for (const auto& r : rest) addClauseOf(formula, {-x, -r.lit});
        } else {
            binary_merge(part, formula, auxvars, -x);
        }
    }
    if (preferNonPowerOfTwo && passedOver) binary_merge(constraint, formula, auxvars, 0);
}

void BinaryMerge::binary_merge(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                               AuxVarManager& auxvars, int guard) {
    const auto& conditionals = constraint.getConditionals();
    const int64_t K = constraint.getLeq() + 1;
    // At least 1, because __builtin_clzll is undefined for 0.
    const uint64_t maxWeight = static_cast<uint64_t>(std::max<int64_t>(constraint.getMaxWeight(), 1));
    // p = floor(log2 W), m = ceil(K / 2^p), T = 2^p m, computed exactly (in
    // double precision they are only exact below 2^49); T may pass 2^63 - 1.
    const int p = 63 - __builtin_clzll(maxWeight);
    const uint64_t unsignedK = static_cast<uint64_t>(K);
    const uint64_t m = (unsignedK >> p) + ((unsignedK & ((uint64_t{1} << p) - 1)) != 0 ? 1 : 0);
    const uint64_t T = m << p;
    // Adding tare to the sum makes sum + tare < T equivalent to sum < K; e.g. leq = 6, W = 5: p =
    // 2, m = ceil(7/4) = 2, T = 8, tare = 1, one constant unit at bit 0.
    const uint64_t tare = T - unsignedK;

    const int trueLiteral = auxvars.getVariable();
    addClauseOf(formula, {trueLiteral});

    std::vector<std::vector<int>> buckets(static_cast<size_t>(p) + 1);
    for (int i = 0; i <= p; ++i) {
        auto& bucket = buckets[static_cast<size_t>(i)];
        if ((tare >> i) & 1) bucket.push_back(trueLiteral);
        for (const auto& wl : constraint.getWeightedLiterals()) {
            if (!((wl.weight >> i) & 1)) continue;
            // With a guard, a literal that alone reaches K is left out of the counters and gets
            // guard or not-literal directly, once per set bit of its weight.
            if (guard != 0 && wl.weight >= K) {
                ConditionalScope scope(formula, conditionals);
                addClauseOf(formula, {guard, -wl.lit});
            } else {
                bucket.push_back(wl.lit);
            }
        }
    }

    const bool totalize = config->binary_merge_use_totalizer;
    std::vector<int> carry;
    for (int i = 0; i <= p; ++i) {
        const auto& bucket = buckets[static_cast<size_t>(i)];
        // Level i counts units of 2^i, so T >> i of them reach the threshold; the sorter's output
        // count is capped at INT32_MAX.
        const uint64_t k = T >> i;
        const int ki = static_cast<int>(std::min<uint64_t>(k, INT32_MAX));
        std::vector<int> sorted;
        if (totalize)
            totalizer(bucket, sorted, formula, auxvars);
        else
            Sorting::sort(ki, bucket, formula, auxvars, sorted, Sorting::FORWARD);
        // A bucket holding at least k literals could reach the threshold without carries, so its
        // k-th output is forbidden.
        if (bucket.size() >= k) forbid(formula, conditionals, guard, sorted[static_cast<size_t>(k - 1)]);
        // Level 0 has no carry to merge; pairs of its units become the carry into level 1.
        if (i == 0) {
            carry = everySecond(sorted);
            continue;
        }
        std::vector<int> merged;
        if (carry.empty()) {
            merged = sorted;
        } else if (sorted.empty()) {
            merged = carry;
        } else {
            if (totalize)
                unary_adder(sorted, carry, merged, formula, auxvars);
            else
                Sorting::merge(ki, sorted, carry, formula, auxvars, merged, Sorting::FORWARD);
            const uint64_t size = merged.size();
            // The unary adder has one output per input, hence >=; the sorting merge is checked for
            // exactly k outputs.
            if (totalize ? size >= k : size == k)
                forbid(formula, conditionals, guard, merged[static_cast<size_t>(k - 1)]);
        }
        carry = everySecond(merged);
    }
}

// Splits the inputs in halves, counts each recursively and adds the two counts with unary_adder; a
// single input is its own count, with no new variable.
void BinaryMerge::totalizer(const std::vector<int>& inputs, std::vector<int>& outputs,
                            ClauseDatabase& formula, AuxVarManager& auxvars) {
    outputs.clear();
    if (inputs.empty()) return;
    if (inputs.size() == 1) {
        outputs.push_back(inputs[0]);
        return;
    }
    const size_t half = inputs.size() / 2;
    const std::vector<int> first(inputs.begin(), inputs.begin() + static_cast<long>(half));
    const std::vector<int> second(inputs.begin() + static_cast<long>(half), inputs.end());
    std::vector<int> a, b;
    totalizer(first, a, formula, auxvars);
    totalizer(second, b, formula, auxvars);
    unary_adder(a, b, outputs, formula, auxvars);
}

void BinaryMerge::unary_adder(const std::vector<int>& a, const std::vector<int>& b,
                              std::vector<int>& outputs, ClauseDatabase& formula,
                              AuxVarManager& auxvars) {
    outputs.clear();
    if (a.empty()) {
        outputs = b;
        return;
    }
    if (b.empty()) {
        outputs = a;
        return;
    }
    // One output per input: outputs[t] is forced true once at least t + 1 inputs are, e.g. a[1]
    // and b[0] true force outputs[2]. Clauses run only from inputs to outputs, enough for a
    // forbidden output to cap the count.
    for (size_t i = 0; i < a.size() + b.size(); ++i) outputs.push_back(auxvars.getVariable());
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            addClauseOf(formula, {-a[i], -b[j], outputs[i + j + 1]});
    for (size_t j = 0; j < b.size(); ++j) addClauseOf(formula, {-b[j], outputs[j]});
    for (size_t i = 0; i < a.size(); ++i) addClauseOf(formula, {-a[i], outputs[i]});
}
