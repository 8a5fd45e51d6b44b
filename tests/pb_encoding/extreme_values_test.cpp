// Weights and bounds at the edges of the 64-bit range (at and near ±2^61,
// ±2^62, INT64_MIN and INT64_MAX, repeated and opposite literals): every
// encoder setting encodes exactly what the constraint says, checked over all
// assignments of its literals with the auxiliaries free, or refuses the
// constraint with an exception and leaves the caller's clauses as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pb_encoding/pb2cnf.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/pb_semantics.hpp"

namespace {

using Clauses = std::vector<std::vector<int>>;
using PBEnc::Comparator;
using PBEnc::WeightedLit;

// kMax and kMin are the ends of the range. The powers of two put sums of two or three weights just
// past 2^63 - 1.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t k62 = int64_t{1} << 62;
constexpr int64_t k61 = int64_t{1} << 61;
constexpr int64_t k40 = int64_t{1} << 40;
// checkExact enumerates all 2^6 = 64 assignments of these inputs.
constexpr int kInputs = 6;  // rows use variables 1..6

// Refused: after normalisation, what is left for an encoder has weights
// summing beyond 2^63 - 1.
enum class Expect { EXACT, REFUSED };

// leq is the upper bound and geq the lower. The comparator decides which one counts, and a row
// fills the unused one with 0, or with an extreme for BOTH rows that are one-sided in effect.
struct Row {
    std::vector<WeightedLit> terms;
    Comparator comparator;
    int64_t leq, geq;
    Expect expect;
};

// Two rows near the end differ by one in the bound. With GEQ kMin + 12, x1 true would need the
// other four terms to give 12, but they give at most 2 + 3 + 4 + 2 = 11, so x1 is settled false
// and the rest is small (EXACT). With kMin + 11, x1 true is still allowed when all the others are
// true, so x1 stays in and the weights sum beyond 2^63 - 1 (REFUSED).
const Row kRows[] = {
    // Always true, but the bound shifted by the negative weights passes 2^63.
    {{{1, 1}, {2, -1}}, Comparator::LEQ, kMax, 0, Expect::EXACT},
    {{{1, 1}}, Comparator::GEQ, 0, kMin, Expect::EXACT},
    {{{1, 2}, {2, -2}}, Comparator::BOTH, 3, kMin, Expect::EXACT},
    {{{1, 3}, {2, 2}}, Comparator::GEQ, 0, -kMax, Expect::EXACT},
    {{{1, kMax}, {2, kMin}}, Comparator::BOTH, kMax, kMin, Expect::EXACT},
    {{}, Comparator::BOTH, kMax, kMin, Expect::EXACT},
    // Settled by clauses of their own, with sums beyond 2^63.
    {{{1, k62}, {2, k62}}, Comparator::LEQ, k62, 0, Expect::EXACT},
    {{{1, kMax}, {2, kMax}}, Comparator::LEQ, kMax, 0, Expect::EXACT},
    {{{1, kMax}, {2, kMax}}, Comparator::GEQ, 0, kMax, Expect::EXACT},
    {{{1, kMax}}, Comparator::LEQ, kMax - 1, 0, Expect::EXACT},
    {{{1, kMin}}, Comparator::GEQ, 0, kMin + 1, Expect::EXACT},
    {{{1, kMin}, {2, 1}}, Comparator::LEQ, kMin + 1, 0, Expect::EXACT},
    {{{1, kMin}, {2, 1}}, Comparator::LEQ, kMin, 0, Expect::EXACT},
    {{{1, kMax}, {2, kMin}}, Comparator::BOTH, -1, kMin, Expect::EXACT},
    {{{1, -kMax}, {2, -kMax}, {3, 1}}, Comparator::LEQ, kMin, 0, Expect::EXACT},
    {{{1, 1}}, Comparator::BOTH, kMin, kMax, Expect::EXACT},
    {{}, Comparator::LEQ, kMin, 0, Expect::EXACT},
    {{}, Comparator::GEQ, 0, kMax, Expect::EXACT},
    // Repeated and opposite literals whose joined weights pass 64 bits.
    {{{1, kMin}, {1, kMin}}, Comparator::LEQ, 0, 0, Expect::EXACT},
    {{{1, kMax}, {1, kMax}, {2, 1}}, Comparator::LEQ, kMax, 0, Expect::EXACT},
    {{{1, kMax}, {-1, kMax}}, Comparator::LEQ, kMax, 0, Expect::EXACT},
    {{{1, kMax}, {-1, kMax}}, Comparator::LEQ, kMax - 1, 0, Expect::EXACT},
    {{{1, kMin}, {-1, kMin}}, Comparator::GEQ, 0, kMin, Expect::EXACT},
    {{{1, kMin}, {-1, kMin}}, Comparator::GEQ, 0, kMin + 1, Expect::EXACT},
    {{{1, kMax}, {1, kMax}, {-1, kMax}, {2, kMin}, {2, 5}}, Comparator::BOTH, kMax, -kMax, Expect::EXACT},
    // Heavy literals fixed, a small general constraint left over.
    {{{1, kMax}, {2, kMax}, {3, 2}, {4, 3}, {5, -4}}, Comparator::LEQ, 3, 0, Expect::EXACT},
    {{{1, kMin}, {2, 2}, {3, 3}, {4, 4}, {-5, 2}}, Comparator::GEQ, 0, kMin + 12, Expect::EXACT},
    // General constraints with large bounds and sums up to 2^63 - 1, for the encoders.
    {{{1, k40}, {2, k40 + 1}, {3, 3}, {4, -k40}}, Comparator::LEQ, 2, 0, Expect::EXACT},
    {{{1, k62 - 1}, {2, k61}, {3, k61}}, Comparator::LEQ, k62, 0, Expect::EXACT},
    {{{1, kMax}, {2, k61}, {3, k61 + 1}, {4, k61 - 1}}, Comparator::LEQ, k62, 0, Expect::EXACT},
    {{{1, k61 - 1}, {2, k61}, {3, k61}, {4, -k61}}, Comparator::LEQ, k61, 0, Expect::EXACT},
    {{{1, kMax / 3}, {2, kMax / 3}, {3, kMax / 3}, {4, 1}}, Comparator::LEQ, 2 * (kMax / 3), 0, Expect::EXACT},
    {{{1, k61 + 1}, {2, k61}, {3, k61 - 1}, {4, 5}, {5, 3}}, Comparator::BOTH, k62, k61, Expect::EXACT},
    {{{1, k61 + 1}, {2, k61}, {3, k61 - 1}, {4, 5}, {5, 3}}, Comparator::BOTH, k62 + 4, k62 - 2, Expect::EXACT},
    {{{1, -k61}, {2, -k61}, {3, -k61}, {4, 7}}, Comparator::GEQ, 0, -k62 + 7, Expect::EXACT},
    {{{1, k61}, {2, -k61}, {3, k61}}, Comparator::GEQ, 0, kMin, Expect::EXACT},
    {{{1, k61}, {2, 3 * (k61 / 2)}, {3, -k61}, {-4, k61 / 4}, {5, 1}}, Comparator::BOTH, k62 - 1, 1, Expect::EXACT},
    // Left for an encoder with weights summing beyond 2^63 - 1: refused.
    {{{1, k62}, {2, k62}, {3, k62}}, Comparator::LEQ, k62, 0, Expect::REFUSED},
    {{{1, kMax}, {2, kMax}, {3, 1}}, Comparator::GEQ, 0, kMax, Expect::REFUSED},
    {{{1, kMin}, {2, kMin}, {3, kMin}}, Comparator::LEQ, kMin, 0, Expect::REFUSED},
    {{{1, kMax}, {2, kMin}, {3, 1}}, Comparator::LEQ, 0, 0, Expect::REFUSED},
    {{{1, -k62}, {2, -k62}, {3, 1}}, Comparator::GEQ, 0, -k62, Expect::REFUSED},
    {{{1, k62}, {2, k62}, {3, k62}}, Comparator::BOTH, k62, 1, Expect::REFUSED},
    {{{1, -kMax}, {2, -kMax}, {3, 1}}, Comparator::BOTH, kMin + 1, kMin, Expect::REFUSED},
    {{{1, kMin}, {2, 2}, {3, 3}, {4, 4}, {-5, 2}}, Comparator::GEQ, 0, kMin + 11, Expect::REFUSED},
};

struct Setting {
    const char* name;
    // Runs on a fresh default config before the driver is built.
    std::function<void(PBConfigClass&)> configure;
    // Whether the encoder needs a variable per literal and unit of the bound,
    // so that it refuses large bounds with std::length_error.
    bool refusesLargeBounds;
};

// Lets gtest print a setting by its name in failure messages instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Setting& s) { return out << s.name; }

// The incremental suite below picks entries by index, 0 (defaults), 2 (swc) and 4 (adder), so
// reordering these rows changes which settings it runs.
const Setting kSettings[] = {
    {"defaults", [](PBConfigClass&) {}, false},
    {"bdd", [](PBConfigClass& c) { c.pb_encoder = PB_ENCODER::BDD; }, false},
    {"swc", [](PBConfigClass& c) { c.pb_encoder = PB_ENCODER::SWC; }, true},
    {"sorting_networks", [](PBConfigClass& c) { c.pb_encoder = PB_ENCODER::SORTINGNETWORKS; }, false},
    {"adder", [](PBConfigClass& c) { c.pb_encoder = PB_ENCODER::ADDER; }, false},
    {"binary_merge", [](PBConfigClass& c) { c.pb_encoder = PB_ENCODER::BINARY_MERGE; }, false},
    {"binary_merge_split",
     [](PBConfigClass& c) {
         c.pb_encoder = PB_ENCODER::BINARY_MERGE;
         c.binary_merge_split_literal = true;
     },
     false},
    {"binary_merge_totalizer",
     [](PBConfigClass& c) {
         c.pb_encoder = PB_ENCODER::BINARY_MERGE;
         c.binary_merge_use_totalizer = true;
     },
     false},
};

// The vector entry of the row's comparator, appending to `formula`.
void encodeThroughVectorEntry(PB2CNF& driver, const Row& row, Clauses& formula) {
    // The vector entries take weights and literals as parallel vectors, so the terms are split
    // while keeping their order.
    std::vector<int64_t> weights;
    std::vector<int32_t> literals;
    for (const auto& wl : row.terms) {
        weights.push_back(wl.weight);
        literals.push_back(wl.lit);
    }
    switch (row.comparator) {
        case Comparator::LEQ: driver.encodeLeq(weights, literals, row.leq, formula, 50); break;
        case Comparator::GEQ: driver.encodeGeq(weights, literals, row.geq, formula, 50); break;
        // Every BOTH row takes this branch and passes both of its bounds.
        default: driver.encodeBoth(weights, literals, row.leq, row.geq, formula, 50); break;
    }
}

// "" when the clauses mean exactly `meaning` over variables 1..6.
std::string exactness(const Clauses& clauses, const PBEnc::PBConstraint& meaning) {
    return pbsem::checkExact(clauses, kInputs, [&](uint32_t a) { return pbsem::holds(meaning, a); });
}

class ExtremeValues : public ::testing::TestWithParam<Setting> {};

TEST_P(ExtremeValues, VectorEntriesEncodeExactlyOrRefuse) {
    // One driver serves every row, so the failed-encoding count at the end covers the whole table,
    // refusals included.
    auto config = std::make_shared<PBConfigClass>();
    GetParam().configure(*config);
    PB2CNF driver(config);
    // Variables 7 and 8 lie outside 1..6, so this clause checks that an encoding appends to the
    // formula and leaves what was there alone.
    const Clauses earlier{{7, -8}};  // over variables the encodings leave alone
    for (const Row& row : kRows) {
        const PBEnc::PBConstraint meaning(row.terms, row.comparator, row.leq, row.geq);
        const std::string name = std::string(GetParam().name) + ": " + pbsem::describe(meaning);
        // Each row starts from its own copy, so a refused row can be compared against earlier
        // unchanged.
        Clauses formula = earlier;
        try {
            encodeThroughVectorEntry(driver, row, formula);
        } catch (const std::overflow_error& e) {
            EXPECT_EQ(row.expect, Expect::REFUSED) << name << ": " << e.what();
            EXPECT_EQ(formula, earlier) << name;
            continue;
        } catch (const std::length_error& e) {
            EXPECT_TRUE(GetParam().refusesLargeBounds) << name << ": " << e.what();
            EXPECT_EQ(formula, earlier) << name;
            continue;
        }
        // An ASSERT ends the test at the first row that should have been refused but wasn't,
        // because checking its exactness would mean nothing.
        ASSERT_EQ(row.expect, Expect::EXACT) << name << ": not refused";
        ASSERT_FALSE(formula.empty()) << name;
        // The clause that was already there must stay first, so the encoding appended after it
        // rather than replacing or reordering it.
        EXPECT_EQ(formula.front(), earlier.front()) << name;
        EXPECT_EQ(exactness(formula, meaning), "") << name;
    }
    EXPECT_EQ(driver.getFailedEncodings(), 0);
}

// gtest test names may hold only letters, digits and underscores, so each setting name doubles as
// a valid identifier.
INSTANTIATE_TEST_SUITE_P(Settings, ExtremeValues, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) { return info.param.name; });

// A refusal adds nothing to a database: not the clauses that the
// normalisation settles on its way (units of over-heavy literals, the clause
// of a lower bound 1), not the empty clause; its conditionals are as before
// and no variable is drawn.
TEST(ExtremeValuesRefusal, LeavesTheDatabaseAsItWas) {
    // First case: each kMax weight alone exceeds the bound k62 + 1, so x1 and x2 are settled false
    // as units, and the three k62 weights that remain sum to 3·2^62. Second case: the lower bound
    // 1 settles the clause over x1..x3, and the weights again sum to 3·2^62. Third case: three
    // kMin weights give a magnitude of 3·2^63.
    const PBEnc::PBConstraint refused[] = {
        PBEnc::PBConstraint({{1, kMax}, {2, kMax}, {3, k62}, {4, k62}, {5, k62}}, Comparator::LEQ, k62 + 1),
        PBEnc::PBConstraint({{1, k62}, {2, k62}, {3, k62}}, Comparator::BOTH, k62, 1),
        PBEnc::PBConstraint({{1, kMin}, {2, kMin}, {3, kMin}}, Comparator::GEQ, kMin),
    };
    auto config = std::make_shared<PBConfigClass>();
    statistic stats;
    PB2CNF driver(config, &stats);
    for (PBEnc::PBConstraint c : refused) {
        // The constraint gets conditional 7 and the database conditional 8. The checks after the
        // call require the database to still hold exactly {8}.
        c.addConditional(7);
        Clauses clauses;
        VectorClauseDatabase db(config, &clauses);
        db.addConditional(8);
        // With no variable drawn, the largest one returned stays at 49.
        AuxVarManager aux(50);
        try {
            driver.encode(c, db, aux);
            // Reached only when encode returns instead of throwing.
            ADD_FAILURE() << "not refused: " << pbsem::describe(c);
        } catch (const std::overflow_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "pseudo-Boolean constraint out of range: after normalisation its weights sum "
                      "beyond 2^63 - 1");
        }
        EXPECT_TRUE(clauses.empty()) << pbsem::describe(c);
        EXPECT_FALSE(db.isSetToUnsat());
        EXPECT_EQ(db.getConditionals(), std::vector<int>{8});
        EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 49);
    }
    // All ten counters must read zero, so a refusal counts as no encoding of any kind.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(stats[i], 0) << "counter " << i;
}

// The sequential counter refuses a table beyond 2^31 - 1 variables (here,
// once x1 is fixed false, 3 rows of 2^31 - 1 columns) as the pre-encoder
// refuses an overflowing sum: the database, its conditionals, the variables
// and the counters are as before.
TEST(ExtremeValuesRefusal, CounterTableBeyondTheVariablesLeavesTheDatabaseAsItWas) {
    constexpr int64_t k30 = int64_t{1} << 30;
    // x1's weight 2^31 exceeds the bound 2^31 - 1, so x1 is fixed false. The three 2^30 weights
    // left sum to 3·2^30, well inside 64 bits, so only the counter table's size can refuse.
    const std::vector<int64_t> weights{2 * k30, k30, k30, k30};
    // The same constraint written for encodeGeq: -(sum of the weights) >= -(2^31 - 1).
    const std::vector<int64_t> negated{-2 * k30, -k30, -k30, -k30};
    const std::vector<int32_t> literals{1, 2, 3, 4};
    const std::vector<WeightedLit> terms{{1, 2 * k30}, {2, k30}, {3, k30}, {4, k30}};
    const int64_t bound = 2 * k30 - 1;
    auto swc = [](PBConfigClass& c) { c.pb_encoder = PB_ENCODER::SWC; };
    // A generic lambda taking the constraint by value, so one helper adds conditional 7 to both
    // PBConstraint and IncPBConstraint and returns the copy.
    auto conditional = [](auto constraint) {
        constraint.addConditional(7);
        return constraint;
    };
    struct Entry {
        const char* name;
        std::function<void(PBConfigClass&)> configure;
        // Vector entries write to the Clauses argument and database entries to the ClauseDatabase.
        // Both reach the same vector, so one check covers both kinds.
        std::function<void(PB2CNF&, Clauses&, ClauseDatabase&, AuxVarManager&)> run;
    };
    const Entry entries[] = {
        {"encode", swc,
         [&](PB2CNF& d, Clauses&, ClauseDatabase& db, AuxVarManager& aux) {
             d.encode(conditional(PBEnc::PBConstraint(terms, Comparator::LEQ, bound)), db, aux);
         }},
        {"encode, lower bound 1", swc,
         [&](PB2CNF& d, Clauses&, ClauseDatabase& db, AuxVarManager& aux) {
             d.encode(conditional(PBEnc::PBConstraint(terms, Comparator::BOTH, bound, 1)), db, aux);
         }},
        {"encode, approximated weights",
         [](PBConfigClass& c) {
             c.pb_encoder = PB_ENCODER::SWC;
             c.approximate_weights = true;
             c.approximation_max_weight = k30;
         },
         [&](PB2CNF& d, Clauses&, ClauseDatabase& db, AuxVarManager& aux) {
             d.encode(conditional(PBEnc::PBConstraint(terms, Comparator::LEQ, bound)), db, aux);
         }},
        {"encodeLeq", swc,
         [&](PB2CNF& d, Clauses& f, ClauseDatabase&, AuxVarManager&) {
             d.encodeLeq(weights, literals, bound, f, 50);
         }},
        {"encodeGeq", swc,
         [&](PB2CNF& d, Clauses& f, ClauseDatabase&, AuxVarManager&) {
             d.encodeGeq(negated, literals, -bound, f, 50);
         }},
        {"encodeBoth", swc,
         [&](PB2CNF& d, Clauses& f, ClauseDatabase&, AuxVarManager&) {
             // The lower bound 2 adds a side to the constraint, and the counter table must still
             // be refused.
             d.encodeBoth(weights, literals, bound, 2, f, 50);
         }},
        {"encodeIncInital", swc,
         [&](PB2CNF& d, Clauses&, ClauseDatabase& db, AuxVarManager& aux) {
             IncPBConstraint c = conditional(IncPBConstraint(terms, Comparator::LEQ, bound));
             d.encodeIncInital(c, db, aux);
         }},
        {"encodeIncInital, best-of without a clause limit",
         [](PBConfigClass& c) { c.max_clauses_per_constraint = kMax; },
         [&](PB2CNF& d, Clauses&, ClauseDatabase& db, AuxVarManager& aux) {
             IncPBConstraint c = conditional(IncPBConstraint(terms, Comparator::LEQ, bound));
             d.encodeIncInital(c, db, aux);
         }},
    };
    // Variables 9 and 10 are untouched by every entry, so this clause shows whether anything was
    // appended or removed.
    const Clauses earlier{{9, -10}};
    for (const Entry& entry : entries) {
        // A fresh config, driver, counters and database for each entry keep one entry's state from
        // reaching the next.
        auto config = std::make_shared<PBConfigClass>();
        entry.configure(*config);
        statistic stats;
        PB2CNF driver(config, &stats);
        Clauses clauses = earlier;
        VectorClauseDatabase db(config, &clauses);
        db.addConditional(8);
        AuxVarManager aux(50);
        try {
            entry.run(driver, clauses, db, aux);
            ADD_FAILURE() << entry.name << ": not refused";
        } catch (const std::length_error& e) {
            // The message is pinned exactly, so it tells this refusal apart from the overflow
            // refusal.
            EXPECT_EQ(std::string(e.what()), "SWC_Encoder: counter table too large") << entry.name;
        }
        EXPECT_EQ(clauses, earlier) << entry.name;
        EXPECT_FALSE(db.isSetToUnsat()) << entry.name;
        EXPECT_EQ(db.getConditionals(), std::vector<int>{8}) << entry.name;
        EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 49) << entry.name;
        for (int i = 0; i < 10; ++i) EXPECT_EQ(stats[i], 0) << entry.name << ", counter " << i;
    }
}

// ---- incremental constraints ----

struct Step {
    // Only 'L' and 'G' appear in the table, and any character other than 'L' is taken as a new
    // lower bound.
    char bound;  // 'L': a new upper bound, 'G': a new lower bound
    int64_t value;
};

struct IncrementalRow {
    std::vector<WeightedLit> terms;
    Comparator comparator;
    int64_t leq, geq;
    std::vector<Step> steps;
    Expect expect;
};

// In the second row the last step sets the upper bound to kMin, but the smallest sum the terms can
// reach is -1 (only x2 true), so the constraint can no longer hold. Each step must still be
// encoded exactly.
const IncrementalRow kIncrementalRows[] = {
    {{{1, 3}, {2, 2}}, Comparator::GEQ, 0, -kMax, {{'G', kMin + 5}, {'G', 0}, {'G', 2}, {'G', 5}, {'G', kMax}},
     Expect::EXACT},
    {{{1, 1}, {2, -1}, {3, 2}}, Comparator::LEQ, kMax, 0, {{'L', kMax - 1}, {'L', 2}, {'L', 0}, {'L', kMin}},
     Expect::EXACT},
    {{{1, kMin}, {2, 1}, {3, 1}}, Comparator::LEQ, -1, 0, {{'L', -2}, {'L', kMin + 1}, {'L', kMin}}, Expect::EXACT},
    {{{1, kMax}, {2, kMax}, {3, 1}, {4, 1}}, Comparator::LEQ, kMax - 1, 0, {{'L', 1}, {'L', 0}, {'L', -1}},
     Expect::EXACT},
    {{{1, kMin}, {1, kMin}}, Comparator::GEQ, 0, kMin, {{'G', kMin + 1}, {'G', 0}, {'G', 1}}, Expect::EXACT},
    {{{1, k62 - 1}, {2, k61}, {3, k61}}, Comparator::LEQ, kMax, 0, {{'L', k62}, {'L', k61}, {'L', 0}}, Expect::EXACT},
    // Lower bounds translated to 2^63 - 1 and beyond.
    {{{-1, -kMax}}, Comparator::BOTH, 1, kMin, {{'G', 0}, {'G', 1}}, Expect::EXACT},
    // Normalisation constant 2^63 + 6.
    {{{1, -(k62 + 3)}, {2, -(k62 + 3)}, {3, 1}, {4, 2}, {5, 3}, {6, 4}},
     Comparator::BOTH,
     kMin + 12,
     kMin,
     {{'G', kMin + 2}, {'L', kMin + 3}, {'G', kMin + 4}},
     Expect::EXACT},
    {{{1, k61}, {2, k61 + 1}, {3, -k61}, {4, 1}},
     Comparator::BOTH,
     kMax,
     kMin,
     {{'L', k62}, {'G', -k61}, {'G', 0}, {'L', k61 + 1}, {'G', k61}, {'L', k61}, {'G', k61 + 1}},
     Expect::EXACT},
    {{{1, k61}, {2, k61 - 3}, {3, 2}, {4, -5}}, Comparator::GEQ, 0, kMin,
     {{'G', -5}, {'G', k61 - 1}, {'G', k62 - 4}, {'G', k62}}, Expect::EXACT},
    // Kept whole for later bounds, the weights sum beyond 2^63 - 1.
    {{{1, k62}, {2, k62}, {3, 1}}, Comparator::LEQ, kMax, 0, {}, Expect::REFUSED},
    {{{1, kMin}, {2, 1}, {3, 1}}, Comparator::LEQ, kMax, 0, {}, Expect::REFUSED},
    {{{1, kMax}, {2, kMax}, {3, 1}, {4, 1}}, Comparator::LEQ, kMax, 0, {}, Expect::REFUSED},
    {{{1, -kMax}, {2, -kMax}, {3, 1}}, Comparator::BOTH, kMin + 1, kMin, {}, Expect::REFUSED},
};

class ExtremeIncrementalValues : public ::testing::TestWithParam<Setting> {};

TEST_P(ExtremeIncrementalValues, TightenedBoundsStayExact) {
    auto config = std::make_shared<PBConfigClass>();
    GetParam().configure(*config);
    PB2CNF driver(config);
    for (const IncrementalRow& row : kIncrementalRows) {
        // Conditional 7 makes variable 7 part of the meaning, which is why the check below
        // enumerates 7 variables instead of 6.
        IncPBConstraint constraint(row.terms, row.comparator, row.leq, row.geq);
        constraint.addConditional(7);
        const std::string name = std::string(GetParam().name) + ": " +
                                 pbsem::describe(PBEnc::PBConstraint(row.terms, row.comparator, row.leq, row.geq));
        Clauses clauses;
        VectorClauseDatabase db(config, &clauses);
        AuxVarManager aux(50);
        try {
            driver.encodeIncInital(constraint, db, aux);
        } catch (const std::overflow_error& e) {
            EXPECT_EQ(row.expect, Expect::REFUSED) << name << ": " << e.what();
            // An overflow refusal must leave the database with no clauses and no conditionals.
            EXPECT_TRUE(clauses.empty()) << name;
            EXPECT_TRUE(db.getConditionals().empty()) << name;
            continue;
        } catch (const std::length_error& e) {
            EXPECT_TRUE(GetParam().refusesLargeBounds) << name << ": " << e.what();
            // Unlike an overflow refusal, a length refusal is not checked for leftover clauses.
            continue;
        }
        ASSERT_EQ(row.expect, Expect::EXACT) << name << ": not refused";
        // These track the tightest bounds so far, the minimum for upper and the maximum for lower,
        // so a looser step leaves the expected meaning unchanged.
        int64_t leq = row.leq, geq = row.geq;
        // Rebuilds the expected meaning from the current bounds with conditional 7, and requires
        // the clauses so far to match it over variables 1..7.
        auto check = [&](const std::string& when) {
            PBEnc::PBConstraint meaning(row.terms, row.comparator, leq, geq);
            meaning.addConditional(7);
            EXPECT_EQ(pbsem::checkExact(clauses, 7, [&](uint32_t a) { return pbsem::holds(meaning, a); }), "")
                << name << ", " << when;
        };
        check("first encoding");
        for (const Step& step : row.steps) {
            if (step.bound == 'L') {
                constraint.encodeNewLeq(step.value, db, aux);
                leq = std::min(leq, step.value);
            } else {
                constraint.encodeNewGeq(step.value, db, aux);
                geq = std::max(geq, step.value);
            }
            check(std::string(1, step.bound) + " " + std::to_string(step.value));
        }
        // No conditional may be left on the database after the first encoding and all the steps.
        EXPECT_TRUE(db.getConditionals().empty());
    }
}

// Only defaults, swc and adder run here, taken as kSettings[0], [2] and [4].
INSTANTIATE_TEST_SUITE_P(Settings, ExtremeIncrementalValues,
                         ::testing::Values(kSettings[0], kSettings[2], kSettings[4]),
                         [](const ::testing::TestParamInfo<Setting>& info) { return info.param.name; });

}  // namespace
