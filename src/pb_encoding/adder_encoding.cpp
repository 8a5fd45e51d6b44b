/*
 * Encodes a pseudo-Boolean constraint, a weighted sum at most leq and optionally at least geq, as
 * clauses. Literals go into buckets by the bits of their weights. An adder tree of full and half
 * adders turns each bucket into one sum bit and passes carries up. The sum bits, least significant
 * first, are then compared bit by bit with the bound. encode first stores the clause database and
 * the auxiliary variable source that the adder helpers write through. It keeps the sum bits in
 * sumBits, which AdderIncData reuses to add later bounds.
 */
#include "pb_encoding/adder_encoding.hpp"

#include <algorithm>
#include <iostream>
#include <utility>

#include "pb_encoding/clause_helpers.hpp"

using PBEnc::addClauseOf;
using PBEnc::ConditionalScope;

// The bit length: 5 gives 3, 0 gives 0.
int PBEnc::ld64(uint64_t x) {
    int length = 0;
    while (x != 0) {
        ++length;
        x >>= 1;
    }
    return length;
}

namespace {

// The sum bits negated, the constant false (0) standing as `trueLit`.
std::vector<int> complementOfSum(const std::vector<int>& sum, int trueLit) {
    std::vector<int> result;
    result.reserve(sum.size());
    // Negating constant false gives true, which trueLit stands for.
    for (int bit : sum) result.push_back(bit == 0 ? trueLit : -bit);
    return result;
}

void complementBits(std::vector<int>& bits) {
    // Bound bits are the constants 0 and 1, so 1 - bit flips each one.
    for (int& bit : bits) bit = 1 - bit;
}

bool holdsConstantFalse(const std::vector<int>& sum) {
    for (int bit : sum)
        if (bit == 0) return true;
    return false;
}

}  // namespace

AdderEncoding::AdderEncoding(std::shared_ptr<PBConfigClass>& config) : Encoder(config) {}

// Four clauses make x equal to a XOR b: x is forbidden where a equals b and forced where they
// differ.
int AdderEncoding::HA_sum(int a, int b) {
    const int x = auxVarManager->getVariable();
    addClauseOf(*clauseDatabase, {-a, -b, -x});
    addClauseOf(*clauseDatabase, {a, b, -x});
    addClauseOf(*clauseDatabase, {-a, b, x});
    addClauseOf(*clauseDatabase, {a, -b, x});
    return x;
}

// The clauses make c equal to a AND b.
int AdderEncoding::HA_carry(int a, int b) {
    const int c = auxVarManager->getVariable();
    addClauseOf(*clauseDatabase, {a, -c});
    addClauseOf(*clauseDatabase, {b, -c});
    addClauseOf(*clauseDatabase, {-a, -b, c});
    return c;
}

// One clause per assignment of a, b and c makes x their three-way XOR.
int AdderEncoding::FA_sum(int a, int b, int c) {
    const int x = auxVarManager->getVariable();
    ClauseDatabase& db = *clauseDatabase;
    addClauseOf(db, {a, b, c, -x});
    addClauseOf(db, {a, -b, -c, -x});
    addClauseOf(db, {-a, b, -c, -x});
    addClauseOf(db, {-a, -b, c, -x});
    addClauseOf(db, {-a, -b, -c, x});
    addClauseOf(db, {-a, b, c, x});
    addClauseOf(db, {a, -b, c, x});
    addClauseOf(db, {a, b, -c, x});
    return x;
}

// The clauses make x the majority of a, b and c, which is the carry.
int AdderEncoding::FA_carry(int a, int b, int c) {
    const int x = auxVarManager->getVariable();
    ClauseDatabase& db = *clauseDatabase;
    addClauseOf(db, {b, c, -x});
    addClauseOf(db, {a, c, -x});
    addClauseOf(db, {a, b, -x});
    addClauseOf(db, {-b, -c, x});
    addClauseOf(db, {-a, -c, x});
    addClauseOf(db, {-a, -b, x});
    return x;
}

// Clauses implied by the sum and carry definitions: carry and sum are both true only when all
// three inputs are, and both false only when none is.
void AdderEncoding::FA_extra(int carry, int sum, int a, int b, int c) {
    ClauseDatabase& db = *clauseDatabase;
    for (int lit : {a, b, c}) {
        if (lit == 0)
            addClauseOf(db, {-carry, -sum});
        else
            addClauseOf(db, {-carry, -sum, lit});
    }
    for (int lit : {a, b, c}) {
        if (lit == 0)
            addClauseOf(db, {carry, sum});
        else
            addClauseOf(db, {carry, sum, -lit});
    }
}

// Bucket i holds literals of weight 2^i. Full adders take three at a time, putting the sum back
// into bucket i and the carry into i + 1. A remaining pair goes through a half adder, and the
// single literal left becomes result bit i. A bucket that is empty keeps its result bit at 0,
// constant false.
void AdderEncoding::adderTree(std::vector<std::queue<int>>& buckets, std::vector<int>& result) {
    for (size_t i = 0; i < buckets.size(); ++i) {
        if (buckets[i].empty()) continue;
        // The top bucket gets a bucket and result bit above it whenever its carries need a place.
        // For three literals in the last bucket, the full-adder carry goes to the new bucket and
        // becomes the new top result bit.
        if (i + 1 == buckets.size() && buckets[i].size() != 1) {
            buckets.emplace_back();
            result.push_back(0);
        }
        while (buckets[i].size() >= 3) {
            const int a = buckets[i].front();
            buckets[i].pop();
            const int b = buckets[i].front();
            buckets[i].pop();
            const int c = buckets[i].front();
            buckets[i].pop();
            const int s = FA_sum(a, b, c);
            const int cr = FA_carry(a, b, c);
            buckets[i].push(s);
            buckets[i + 1].push(cr);
            FA_extra(cr, s, a, b, c);
        }
        if (buckets[i].size() == 2) {
            const int a = buckets[i].front();
            buckets[i].pop();
            const int b = buckets[i].front();
            buckets[i].pop();
            buckets[i].push(HA_sum(a, b));
            buckets[i + 1].push(HA_carry(a, b));
        }
        result[i] = buckets[i].front();
        buckets[i].pop();
    }
}

// Gives the low n bits of number, least significant first: n = 3 and 6 give 0, 1, 1. A number of
// 2^n or more gives all ones, because every greedy step fits, and bits from 63 up are 0.
void AdderEncoding::numToBits(std::vector<int>& bits, int64_t n, int64_t number) {
    bits.clear();
    for (int64_t i = n - 1; i >= 0; --i) {
        const bool fits = i < 63 && number >= (int64_t{1} << i);
        if (fits) number -= int64_t{1} << i;
        bits.push_back(fits ? 1 : 0);
    }
    std::reverse(bits.begin(), bits.end());
}

// Adds one clause per position where the bound bit is 0. The clause forbids the sum bit there
// being true while every higher sum bit equals the bound's. For bound 6 (0, 1, 1) over s0, s1, s2,
// only position 0 gives a clause, -s1 -s2 -s0, which excludes 7.
void AdderEncoding::lessThanOrEqual(std::vector<int>& xs, std::vector<int>& ys,
                                    ClauseDatabase& formula) {
    std::vector<int> clause;
    const size_t size = std::min(xs.size(), ys.size());
    for (size_t i = 0; i < size; ++i) {
        if (ys[i] != 0 || xs[i] == 0) continue;
        clause.clear();
        bool alreadyBelow = false;
        for (size_t j = i + 1; j < size && !alreadyBelow; ++j) {
            // A bound bit of 1 above i against a constant-false sum bit already puts the sum below
            // the bound, so this position needs no clause.
            if (ys[j] == 1) {
                if (xs[j] == 0)
                    alreadyBelow = true;
                else
                    clause.push_back(-xs[j]);
            } else if (xs[j] != 0) {
                clause.push_back(xs[j]);
            }
        }
        if (alreadyBelow) continue;
        clause.push_back(-xs[i]);
        formula.addClause(clause);
    }
}

// Fixes each sum bit to its bound bit with unit clauses. A required 1 on a constant-false bit
// makes the formula unsatisfiable at once.
void AdderEncoding::resultIsEqual(std::vector<int>& xs, std::vector<int>& ys) {
    for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
        if (ys[i] == 1 && xs[i] == 0) {
            clauseDatabase->addUnsat();
            return;
        }
        if (ys[i] == 1)
            addClauseOf(*clauseDatabase, {xs[i]});
        else if (xs[i] != 0)
            addClauseOf(*clauseDatabase, {-xs[i]});
    }
}

void AdderEncoding::encode(const SimplePBConstraint& constraint, ClauseDatabase& formula,
                           AuxVarManager& auxvars) {
    if (config->print_used_encodings && !incrementalMode)
        std::cout << "c encode with adder" << std::endl;
    clauseDatabase = &formula;
    auxVarManager = &auxvars;
    sumBits.clear();

    const int64_t leq = constraint.getLeq();
    // levels is the bit length of leq, with a negative leq giving 0. For leq 5 there are 3 levels,
    // and a weight of 6 puts its literal in buckets 1 and 2.
    const int levels = PBEnc::ld64(static_cast<uint64_t>(leq < 0 ? 0 : leq));
    std::vector<std::queue<int>> buckets;
    for (int i = 0; i < levels; ++i) {
        buckets.emplace_back();
        sumBits.push_back(0);
        for (const auto& wl : constraint.getWeightedLiterals())
            if ((static_cast<uint64_t>(wl.weight) >> i) & 1) buckets.back().push(wl.lit);
    }
    adderTree(buckets, sumBits);

    std::vector<int> bound;
    // Uses the bucket count after adderTree, so the bound has exactly as many bits as sumBits.
    numToBits(bound, static_cast<int64_t>(buckets.size()), leq);

    ConditionalScope conditionals(formula, constraint.getConditionals());
    // Any comparator other than BOTH is encoded as the sum at most leq alone.
    if (constraint.getComparator() != PBEnc::Comparator::BOTH) {
        lessThanOrEqual(sumBits, bound, formula);
        return;
    }
    // In incremental mode, equal bounds still take the general path below.
    if (!incrementalMode && leq == constraint.getGeq()) {
        resultIsEqual(sumBits, bound);
        return;
    }
    // t is forced true so that the complement of a constant-false sum bit can be written as the
    // literal t.
    const int t = auxvars.getVariable();
    addClauseOf(formula, {t});
    lessThanOrEqual(sumBits, bound, formula);
    numToBits(bound, static_cast<int64_t>(buckets.size()), constraint.getGeq());
    // The sum is at least geq exactly when its bitwise complement is at most geq's. With 3 bits,
    // geq 2 becomes 5, and 7 - sum ≤ 5 means sum ≥ 2.
    complementBits(bound);
    std::vector<int> complement = complementOfSum(sumBits, t);
    lessThanOrEqual(complement, bound, formula);
    // Negating back gives the sum bits with each constant false replaced by -t, so the stored
    // sumBits holds no 0.
    for (int& bit : complement) bit = -bit;
    sumBits = std::move(complement);
}

void AdderEncoding::encode(const std::shared_ptr<IncSimplePBConstraint>& constraint,
                           ClauseDatabase& formula, AuxVarManager& auxvars) {
    if (config->print_used_encodings) std::cout << "c encode incremental with adder" << std::endl;
    // Set only around the call; it silences the plain message and skips the equality shortcut.
    incrementalMode = true;
    encode(static_cast<const SimplePBConstraint&>(*constraint), formula, auxvars);
    // The incremental data gets its own copy of sumBits, from which later bounds are added.
    constraint->setIncrementalData(std::make_shared<AdderIncData>(sumBits));
    incrementalMode = false;
}

int64_t AdderEncoding::encodingValue(const SimplePBConstraint&) {
    // The same value for every constraint, one below the configured max_clauses_per_constraint.
    return config->max_clauses_per_constraint - 1;
}

int64_t AdderEncoding::encodingValue(const std::shared_ptr<IncSimplePBConstraint>&) {
    return config->max_clauses_per_constraint - 1;
}

AdderEncoding::AdderIncData::AdderIncData(std::vector<int> bits) : sumBits(std::move(bits)) {}

void AdderEncoding::AdderIncData::encodeNewLeq(int64_t newLeq, ClauseDatabase& formula,
                                               AuxVarManager&, std::vector<int32_t> conditionals) {
    ConditionalScope scope(formula, conditionals);
    // The bound uses sumBits' width; a newLeq beyond that width becomes all ones, the largest sum.
    numToBits(boundBits, static_cast<int64_t>(sumBits.size()), newLeq);
    lessThanOrEqual(sumBits, boundBits, formula);
}

void AdderEncoding::AdderIncData::encodeNewGeq(int64_t newGeq, ClauseDatabase& formula,
                                               AuxVarManager& auxVars,
                                               std::vector<int32_t> conditionals) {
    ConditionalScope scope(formula, conditionals);
    numToBits(boundBits, static_cast<int64_t>(sumBits.size()), newGeq);
    complementBits(boundBits);
    int trueLit = 0;
    // A fresh true literal is made only when sumBits still holds a constant false, as the equality
    // path leaves it.
    if (holdsConstantFalse(sumBits)) {
        trueLit = auxVars.getVariable();
        addClauseOf(formula, {trueLit});
    }
    std::vector<int> complement = complementOfSum(sumBits, trueLit);
    lessThanOrEqual(complement, boundBits, formula);
}
