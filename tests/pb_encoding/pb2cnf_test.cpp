// The driver: semantics under every encoder setting, the best-of rule, the
// diagnostics, the vector and incremental entries.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/pb2cnf.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/child_process.hpp"
#include "support/pb_semantics.hpp"
#include "support/pb_test_kit.hpp"

namespace {

using Clauses = std::vector<std::vector<int>>;
using PBEnc::WeightedLit;

// Small constraints of every class: random general ones and unit-weight
// ones near the cardinality bounds.
PBEnc::PBConstraint mixedConstraint(std::mt19937& rng, int variables) {
    // Half of the constraints come from pbsem::randomConstraint; the other half are built here
    // with weights of +1 or -1 and small bounds, so they sit near the cardinality cases.
    if (rng() % 2) return pbsem::randomConstraint(rng, variables, 7);
    const int n = std::uniform_int_distribution<int>(2, variables)(rng);
    std::vector<WeightedLit> terms;
    // Variables 1..n each appear once; about three in four appear as positive literals, and about
    // four in five weigh +1 while the rest weigh -1.
    for (int v = 1; v <= n; ++v) terms.emplace_back(rng() % 4 ? v : -v, rng() % 5 ? 1 : -1);
    // The lower bound a lies in -1..3 and the upper bound b lies in a..a+3, so b is never below a;
    // with a = 2 and an offset of 1 the range is 2..3.
    const int64_t a = std::uniform_int_distribution<int>(-1, 3)(rng);
    const int64_t b = a + std::uniform_int_distribution<int>(0, 3)(rng);
    // rng() % 3 picks one of the first three comparator values, so the upper bound, the lower
    // bound and both together each get tested.
    const auto comparator = static_cast<PBEnc::Comparator>(rng() % 3);
    // The upper bound is passed before the lower bound, the same order the BOTH constraints
    // elsewhere in these tests use.
    return PBEnc::PBConstraint(terms, comparator, b, a);
}

// A named change to a fresh configuration; the name is both the printed parameter and the suffix
// of the generated test name.
struct DriverSetting {
    std::string name;
    std::function<void(PBConfigClass&)> configure;
};

// Lets GoogleTest print a failing parameter by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const DriverSetting& s) { return out << s.name; }

class DriverSemantics : public ::testing::TestWithParam<DriverSetting> {};

// For one encoder setting, 150 mixed constraints are encoded and each clause set is checked
// against the constraint's truth table over variables 1..7.
TEST_P(DriverSemantics, EncodesExactlyTheConstraint) {
    auto config = std::make_shared<PBConfigClass>();
    GetParam().configure(*config);
    // One driver serves all rounds, so its failure count at the end covers every constraint.
    PB2CNF driver(config);
    std::mt19937 rng(777);
    // Variables 1..6 carry the terms and variable 7 serves only as the conditional, which is why
    // the check below spans seven variables.
    const int variables = 6, conditional = 7;
    for (int round = 0; round < 150; ++round) {
        PBEnc::PBConstraint constraint = mixedConstraint(rng, variables);
        // Every third round is guarded by variable 7 or its negation, chosen by parity: round 0
        // gets -7, round 3 gets 7, round 6 gets -7.
        if (round % 3 == 0) constraint.addConditional(round % 2 ? conditional : -conditional);
        Clauses clauses;
        // A fresh clause list each round means the check sees only this constraint's clauses.
        VectorClauseDatabase db(config, &clauses);
        // The auxiliary manager starts at 50, above every input variable 1..7.
        AuxVarManager aux(50);
        driver.encode(constraint, db, aux);
        // After encoding, no conditional may still be pending on the database.
        ASSERT_TRUE(db.getConditionals().empty());
        // The predicate is the reference meaning; an empty result is success, and any message is
        // printed together with the setting and the constraint.
        const std::string failure = pbsem::checkExact(
            clauses, conditional, [&](uint32_t a) { return pbsem::holds(constraint, a); });
        ASSERT_EQ(failure, "") << GetParam().name << ": " << pbsem::describe(constraint);
    }
    // None of the 150 constraints may end up as a failed encoding under any setting, including the
    // out-of-range ones.
    EXPECT_EQ(driver.getFailedEncodings(), 0);
}

// Builds a setting that assigns one config field through a pointer to member. The lambda captures
// field and value by copy, so it outlives the call; setting("pb_adder",
// &PBConfigClass::pb_encoder, 4) sets c.pb_encoder = 4.
template <typename Field>
DriverSetting setting(const std::string& name, Field PBConfigClass::*field, Field value) {
    return {name, [field, value](PBConfigClass& c) { c.*field = value; }};
}

// The values -1, 6 and 9 are out of range on purpose; encoding must still mean the constraint
// exactly, and SettingsNameTheEncoder shows which encoder each one ends up with.
const DriverSetting kSettings[] = {
    {"defaults", [](PBConfigClass&) {}},
    setting("pb_bdd", &PBConfigClass::pb_encoder, 1),
    setting("pb_swc", &PBConfigClass::pb_encoder, 2),
    setting("pb_sorting_networks", &PBConfigClass::pb_encoder, 3),
    setting("pb_adder", &PBConfigClass::pb_encoder, 4),
    setting("pb_binary_merge", &PBConfigClass::pb_encoder, 5),
    setting("pb_unknown", &PBConfigClass::pb_encoder, -1),
    setting("pb_six", &PBConfigClass::pb_encoder, 6),
    setting("amk_bdd", &PBConfigClass::amk_encoder, 1),
    setting("amk_card", &PBConfigClass::amk_encoder, 2),
    setting("amo_nested", &PBConfigClass::amo_encoder, 1),
    setting("amo_sequential", &PBConfigClass::amo_encoder, 2),
    setting("amo_bimander", &PBConfigClass::amo_encoder, 3),
    setting("amo_commander", &PBConfigClass::amo_encoder, 4),
    setting("amo_kproduct", &PBConfigClass::amo_encoder, 5),
    setting("amo_binary", &PBConfigClass::amo_encoder, 6),
    setting("amo_naive", &PBConfigClass::amo_encoder, 7),
    setting("amo_unknown", &PBConfigClass::amo_encoder, 9),
};

// Parameter names become test-name suffixes, so each must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, DriverSemantics, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<DriverSetting>& info) {
                             return info.param.name;
                         });

TEST(Approximation, KeepsTheConditionals) {
    // With a largest weight of 4 and a scale of 2^20 the scaled constraint is
    // exact, so the encoding must mean (7 -> constraint) exactly.
    auto config = std::make_shared<PBConfigClass>();
    // Weight approximation is switched on, so the experimental warning is expected once per encode
    // call.
    config->approximate_weights = true;
    config->approximation_max_weight = 1 << 20;
    PB2CNF driver(config);
    // Variable 3 appears negated, so the check also covers negative literals under approximation.
    const std::vector<WeightedLit> terms = {{1, 4}, {2, 3}, {-3, 2}, {4, 1}, {5, 1}};
    // Each constraint is copied into the loop variable, so addConditional changes only the copy.
    for (PBEnc::PBConstraint constraint : {PBEnc::PBConstraint(terms, PBEnc::LEQ, 6),
                                           PBEnc::PBConstraint(terms, PBEnc::BOTH, 8, 3)}) {
        constraint.addConditional(7);
        Clauses clauses;
        VectorClauseDatabase db(config, &clauses);
        AuxVarManager aux(50);
        // The whole of stdout is compared, so this warning must be the only line the encoder
        // prints.
        EXPECT_EQ(pbtest::stdoutOf([&] { driver.encode(constraint, db, aux); }),
                  "c warning, approximation is experimental code\n");
        EXPECT_EQ(pbsem::checkExact(clauses, 7,
                                    [&](uint32_t a) { return pbsem::holds(constraint, a); }),
                  "");
    }
}

// ---- the best-of rule ----

class FixedEstimate : public Encoder {
public:
    // A fake encoder whose estimate is a fixed number. It counts how often it is asked and how
    // often it is chosen, and it adds no clauses.
    FixedEstimate(std::shared_ptr<PBConfigClass>& config, int64_t value)
        : Encoder(config), value(value) {}
    // Choosing it only bumps the counter; the using declaration keeps the base class's other
    // encode overloads visible.
    void encode(const SimplePBConstraint&, ClauseDatabase&, AuxVarManager&) override { ++encoded; }
    using Encoder::encode;
    // Each query is counted, which lets the tests prove that every estimate is asked exactly once.
    int64_t encodingValue(const SimplePBConstraint&) override {
        ++asked;
        return value;
    }
    using Encoder::encodingValue;
    int64_t value;
    int asked = 0;
    int encoded = 0;
};

// An estimate that is a formula (asked ahead of its turn), or a trial that
// records the bound it is asked under and, at or above it, stops early.
class KindedEstimate : public FixedEstimate {
public:
    // Adds a flag that says whether the estimate is a formula, and a bounded query that records
    // its bound.
    KindedEstimate(std::shared_ptr<PBConfigClass>& config, int64_t value, bool formula)
        : FixedEstimate(config, value), formula(formula) {}
    bool estimateIsFormula() const override { return formula; }
    // Goes through encodingValue so the query is still counted once. The result is capped at the
    // bound: a value of 7 under a bound of 4 returns 4, so the trial cannot win.
    int64_t encodingValueBelow(const SimplePBConstraint& c, int64_t bound) override {
        this->bound = bound;
        const int64_t v = encodingValue(c);
        return v >= bound ? bound : v;
    }
    bool formula;
    // Stays -1 when the driver used the unbounded query.
    int64_t bound = -1;  // -1: asked without a bound
};

// Table-driven check of the choice rule. Negative estimates decline, the smallest non-negative
// estimate wins, and ties go to the earlier candidate: {9, 0, 0} picks index 1, {3, -1, 2} picks
// index 2, and an empty or all-negative list picks none.
TEST(BestEncoder, SmallestNonNegativeEstimateWinsAndTiesKeepTheEarlier) {
    struct Row {
        std::vector<int64_t> estimates;
        int winner;  // -1: none
    };
    const Row rows[] = {
        {{}, -1},          {{-1, -5}, -1},      {{7}, 0},         {{5, 5}, 0},
        {{5, 4, 4}, 1},    {{-1, 3}, 1},        {{3, -1, 2}, 2},  {{9, 0, 0}, 1},
        {{999999, 999999, 12, -1}, 2},
    };
    auto config = std::make_shared<PBConfigClass>();
    // With a zero estimate, valueFunction(25, 7) must give back its first argument.
    EXPECT_EQ(FixedEstimate(config, 0).valueFunction(25, 7), 25);
    PB2CNF driver(config);
    // One constraint serves every row; the fakes ignore its contents.
    const SimplePBConstraint s(3, 1, PBTYPE::PB, pbsem::unitTerms(3), PBEnc::LEQ, 1);
    for (const Row& row : rows) {
        std::vector<std::unique_ptr<FixedEstimate>> encoders;
        std::vector<Encoder*> candidates;
        for (int64_t e : row.estimates) {
            encoders.push_back(std::make_unique<FixedEstimate>(config, e));
            candidates.push_back(encoders.back().get());
        }
        Clauses clauses;
        VectorClauseDatabase db(config, &clauses);
        AuxVarManager aux(10);
        // The call reports true only when some candidate won.
        EXPECT_EQ(driver.encodeWithBestEncoder(candidates, s, db, aux), row.winner >= 0);
        for (size_t i = 0; i < encoders.size(); ++i) {
            // Every candidate is asked exactly once, winner or not, and only the winner is
            // encoded.
            EXPECT_EQ(encoders[i]->asked, 1);
            EXPECT_EQ(encoders[i]->encoded, static_cast<int>(i) == row.winner ? 1 : 0);
        }
    }
}

// Formula estimates asked first and bounded trials choose the same encoder as
// asking every estimate in turn; each estimate is asked once, and a trial is
// bounded by what it would have to beat.
TEST(BestEncoder, BoundedTrialsChooseAsThePlainRule) {
    auto config = std::make_shared<PBConfigClass>();
    PB2CNF driver(config);
    const SimplePBConstraint s(3, 1, PBTYPE::PB, pbsem::unitTerms(3), PBEnc::LEQ, 1);
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        const size_t n = rng() % 6;
        std::vector<std::unique_ptr<KindedEstimate>> encoders;
        std::vector<Encoder*> candidates;
        int winner = -1;
        for (size_t i = 0; i < n; ++i) {
            const int64_t e = static_cast<int64_t>(rng() % 7) - 2;  // -2 .. 4, ties likely
            encoders.push_back(std::make_unique<KindedEstimate>(config, e, rng() % 2 == 0));
            candidates.push_back(encoders.back().get());
            // The reference winner is the first strictly smallest non-negative estimate, which is
            // the rule checked in the test above.
            if (e >= 0 && (winner < 0 || e < encoders[static_cast<size_t>(winner)]->value))
                winner = static_cast<int>(i);
        }
        Clauses clauses;
        VectorClauseDatabase db(config, &clauses);
        AuxVarManager aux(10);
        ASSERT_EQ(driver.encodeWithBestEncoder(candidates, s, db, aux), winner >= 0);
        for (size_t i = 0; i < n; ++i) {
            const KindedEstimate& e = *encoders[i];
            ASSERT_EQ(e.asked, 1);
            ASSERT_EQ(e.encoded, static_cast<int>(i) == winner ? 1 : 0) << round << " " << i;
            // Formula estimates and trials asked without a bound have no cap to check.
            if (e.formula || e.bound < 0) continue;
            // The bound never cuts off a value that wins.
            ASSERT_TRUE(static_cast<int>(i) != winner || e.value < e.bound);
        }
    }
    // A trial between a formula estimate of 9 and one of 3 only needs to
    // count up to 4 (a tie with the later 3 would still win).
    KindedEstimate first(config, 9, true), trial(config, 7, false), last(config, 3, true);
    Clauses clauses;
    VectorClauseDatabase db(config, &clauses);
    AuxVarManager aux(10);
    EXPECT_TRUE(driver.encodeWithBestEncoder({&first, &trial, &last}, s, db, aux));
    // The bound is 3 + 1. The trial's 7 is capped at 4 and loses, so the later formula estimate is
    // encoded.
    EXPECT_EQ(trial.bound, 4);
    EXPECT_EQ(last.encoded, 1);
}

// Encodes one constraint with print_used_encodings on and returns what reached stdout. The
// counting database stores no clauses, and the auxiliary manager starts high enough for 100000
// inputs. configure runs after the flag is set, so it could switch the flag off again.
std::string announcement(const std::function<void(PBConfigClass&)>& configure,
                         const PBEnc::PBConstraint& constraint) {
    auto config = std::make_shared<PBConfigClass>();
    config->print_used_encodings = true;
    configure(*config);
    PB2CNF driver(config);
    CountingClauseDatabase db(config);
    AuxVarManager aux(100000);
    return pbtest::stdoutOf([&] { driver.encode(constraint, db, aux); });
}

// A sum of n unit terms that must stay at most 1.
PBEnc::PBConstraint atMostOne(int n) {
    return PBEnc::PBConstraint(pbsem::unitTerms(n), PBEnc::LEQ, 1);
}

// The default choice changes between 32 and 33 literals, from nested to k-product.
TEST(BestEncoder, AtMostOneChoiceBySize) {
    const auto none = [](PBConfigClass&) {};
    for (int n = 3; n <= 32; ++n)
        EXPECT_EQ(announcement(none, atMostOne(n)), "c encode with nested amo encoder\n") << n;
    for (int n = 33; n <= 64; ++n)
        EXPECT_EQ(announcement(none, atMostOne(n)), "c encode with k-product amo\n") << n;
    // 64-bit estimates: the naive and bimander figures of 100000 literals
    // must not wrap into small numbers.
    for (int n : {100, 5000, 100000})
        EXPECT_EQ(announcement(none, atMostOne(n)), "c encode with k-product amo\n") << n;
}

TEST(BestEncoder, SettingsNameTheEncoder) {
    // Its weights are not all equal, so this constraint takes the general path; amk, with unit
    // weights and a bound of 2, takes the at-most-k path.
    const PBEnc::PBConstraint general({{1, 3}, {2, 2}, {3, 2}, {4, 1}}, PBEnc::LEQ, 4);
    const PBEnc::PBConstraint amk(pbsem::unitTerms(6), PBEnc::LEQ, 2);
    struct Row {
        std::function<void(PBConfigClass&)> configure;
        const PBEnc::PBConstraint* constraint;
        std::string line;
    };
    // A null constraint means the at-most-one of five below. Rows with pb_encoder 0 or 6 still
    // announce BDD, and rows with amo_encoder -1 or 9 announce the nested encoder.
    const Row rows[] = {
        {[](PBConfigClass& c) { c.pb_encoder = 1; }, &general, "c encode with BDD encoding\n"},
        {[](PBConfigClass& c) { c.pb_encoder = 2; }, &general, "c encode with SWC\n"},
        {[](PBConfigClass& c) { c.pb_encoder = 3; }, &general, "c encode with sorting networks\n"},
        {[](PBConfigClass& c) { c.pb_encoder = 4; }, &general, "c encode with adder\n"},
        {[](PBConfigClass& c) { c.pb_encoder = 5; }, &general,
         "c encode with binary merge encoding\n"},
        {[](PBConfigClass& c) { c.amk_encoder = 1; }, &amk, "c encode with BDD encoding\n"},
        {[](PBConfigClass& c) { c.amk_encoder = 2; }, &amk, "c encode with card\n"},
        {[](PBConfigClass& c) { c.pb_encoder = 0; }, &general, "c encode with BDD encoding\n"},
        {[](PBConfigClass& c) { c.pb_encoder = 6; }, &general, "c encode with BDD encoding\n"},
        {[](PBConfigClass& c) { c.amo_encoder = -1; }, nullptr,
         "c encode with nested amo encoder\n"},
        {[](PBConfigClass& c) { c.amo_encoder = 1; }, nullptr,
         "c encode with nested amo encoder\n"},
        {[](PBConfigClass& c) { c.amo_encoder = 9; }, nullptr,
         "c encode with nested amo encoder\n"},
        {[](PBConfigClass& c) { c.amo_encoder = 5; }, nullptr, "c encode with k-product amo\n"},
        {[](PBConfigClass& c) { c.amo_encoder = 2; }, nullptr, "c encode with BDD Seq Amo\n"},
        {[](PBConfigClass& c) { c.amo_encoder = 3; }, nullptr, "c encode with bimander amo\n"},
        {[](PBConfigClass& c) { c.amo_encoder = 4; }, nullptr,
         "c encode with command encoder amo\n"},
        {[](PBConfigClass& c) { c.amo_encoder = 6; }, nullptr, "c encode with binary amo\n"},
        {[](PBConfigClass& c) { c.amo_encoder = 7; }, nullptr,
         "c encode with naive amo encoder\n"},
    };
    const auto amo = atMostOne(5);
    for (const Row& row : rows)
        EXPECT_EQ(announcement(row.configure, row.constraint ? *row.constraint : amo), row.line);
}

TEST(BestEncoder, SmallestEstimateAmongTheCandidates) {
    // Budget 20: sorting networks and adder estimate 19, the BDD counts 10
    // clauses, binary merge estimates 1 * 1 * 4 = 4 and wins.
    const PBEnc::PBConstraint general({{1, 2}, {2, 1}, {3, 1}, {4, 1}}, PBEnc::LEQ, 2);
    // The budget comes from max_clauses_per_constraint; the comment above traces each candidate's
    // figure against it.
    EXPECT_EQ(announcement([](PBConfigClass& c) { c.max_clauses_per_constraint = 20; }, general),
              "c encode with binary merge encoding\n");
    // At most 2 of 6: the cardinality estimate is a trial encoding, which
    // announces itself; the BDD (22 clauses) beats it (24 with empty cost
    // tables, so in a fresh process).
    pbtest::expectInChild(
        [] {
            // Two lines are expected: the trial announces card as it counts, then the chosen BDD
            // announces itself.
            return announcement([](PBConfigClass&) {},
                                PBEnc::PBConstraint(pbsem::unitTerms(6), PBEnc::LEQ, 2)) ==
                   "c encode with card\nc encode with BDD encoding\n";
        },
        true);
}

TEST(BestEncoder, LargeGeneralConstraintGoesToSortingNetworks) {
    // BDD over budget and binary merge estimating at least 999999: the
    // sorting networks win their tie with the adder.
    std::vector<WeightedLit> terms;
    std::mt19937 rng(5);
    int64_t sum = 0;
    // 1500 variables weighing 1..100 each, with seed 5, give a sum in the tens of thousands; the
    // bound is a quarter of that sum.
    for (int v = 1; v <= 1500; ++v) {
        terms.emplace_back(v, 1 + static_cast<int64_t>(rng() % 100));
        sum += terms.back().weight;
    }
    const PBEnc::PBConstraint big(terms, PBEnc::LEQ, sum / 4);
    EXPECT_EQ(announcement([](PBConfigClass&) {}, big), "c encode with sorting networks\n");
}

TEST(BestEncoder, BinaryMergeSplitsBothIntoLowerThenUpperHalf) {
    PBEnc::PBConstraint both({{1, 3}, {2, 2}, {3, 2}, {4, 1}}, PBEnc::BOTH, 6, 2);
    // A BOTH constraint under binary merge is announced twice, once for each half.
    EXPECT_EQ(announcement([](PBConfigClass& c) { c.pb_encoder = 5; }, both),
              "c encode with binary merge encoding\nc encode with binary merge encoding\n");
    // The clauses are those of the two halves encoded one after the other.
    auto config = std::make_shared<PBConfigClass>();
    config->pb_encoder = 5;
    PB2CNF driver(config);
    // The conditional 9 makes sure both halves carry the guard the same way.
    both.addConditional(9);
    Clauses whole, halves;
    {
        VectorClauseDatabase db(config, &whole);
        AuxVarManager aux(50);
        driver.encode(both, db, aux);
    }
    {
        VectorClauseDatabase db(config, &halves);
        AuxVarManager aux(50);
        // The lower half is encoded first, then the upper half, into the same database and
        // manager.
        driver.encode(both.getGeqConstraint(), db, aux);
        driver.encode(both.getLeqConstraint(), db, aux);
    }
    // A non-empty result keeps the equality below from passing on two empty lists.
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(whole, halves);
}

// Counters 0..4 belong to the driver, 5..9 to the pre-encoder; a best-of
// choice counts nothing of its own, and counter 1 is never touched.
TEST(Statistics, CountersOfTheDriverAndThePreEncoder) {
    const PBEnc::PBConstraint general({{1, 3}, {2, 2}, {3, 2}, {4, 1}}, PBEnc::LEQ, 4);
    const PBEnc::PBConstraint range({{1, 3}, {2, 2}, {3, 2}, {4, 1}}, PBEnc::BOTH, 6, 2);
    const PBEnc::PBConstraint amk(pbsem::unitTerms(6), PBEnc::LEQ, 2);
    const PBEnc::PBConstraint amo = atMostOne(5);
    // An at-most-one of two needs a single clause and counts under 5; always can never be violated
    // (3 units at most 5) and counts under 6.
    const PBEnc::PBConstraint pair = atMostOne(2);
    const PBEnc::PBConstraint always(pbsem::unitTerms(3), PBEnc::LEQ, 5);
    struct Row {
        const char* name;
        std::function<void(PBConfigClass&)> configure;
        const PBEnc::PBConstraint* constraint;
        // Only the counters expected to be nonzero are listed.
        std::map<int, int> counters;  // the others stay 0
    };
    const auto none = [](PBConfigClass&) {};
    const Row rows[] = {
        {"pb best", none, &general, {{9, 1}}},
        {"pb bdd", [](PBConfigClass& c) { c.pb_encoder = 1; }, &general, {{0, 1}, {9, 1}}},
        {"pb swc", [](PBConfigClass& c) { c.pb_encoder = 2; }, &general, {{9, 1}}},
        {"pb sorting networks", [](PBConfigClass& c) { c.pb_encoder = 3; }, &general, {{9, 1}}},
        {"pb adder", [](PBConfigClass& c) { c.pb_encoder = 4; }, &general, {{3, 1}, {9, 1}}},
        {"pb binary merge range", [](PBConfigClass& c) { c.pb_encoder = 5; }, &range, {{9, 3}}},
        {"amk best", none, &amk, {{8, 1}}},
        {"amk bdd", [](PBConfigClass& c) { c.amk_encoder = 1; }, &amk, {{0, 1}, {8, 1}}},
        {"amk card", [](PBConfigClass& c) { c.amk_encoder = 2; }, &amk, {{2, 1}, {8, 1}}},
        {"amo best", none, &amo, {{4, 1}, {7, 1}}},
        {"amo naive", [](PBConfigClass& c) { c.amo_encoder = 7; }, &amo, {{4, 1}, {7, 1}}},
        {"one clause", none, &pair, {{5, 1}}},
        {"trivial", none, &always, {{6, 1}}},
    };
    for (const Row& row : rows) {
        auto config = std::make_shared<PBConfigClass>();
        row.configure(*config);
        statistic stats;
        // The driver writes into stats through the pointer; all ten counters are read back after
        // one encode.
        PB2CNF driver(config, &stats);
        CountingClauseDatabase db(config);
        AuxVarManager aux(100);
        driver.encode(*row.constraint, db, aux);
        for (int i = 0; i < 10; ++i) {
            const auto expected = row.counters.find(i);
            EXPECT_EQ(stats[i], expected == row.counters.end() ? 0 : expected->second)
                << row.name << ", counter " << i;
        }
    }
}

TEST(Diagnostics, NoEncoderTakesTheConstraint) {
    auto config = std::make_shared<PBConfigClass>();
    // A budget of zero makes every estimate decline this constraint.
    config->max_clauses_per_constraint = 0;  // every estimate declines a BOTH constraint
    PB2CNF driver(config);
    Clauses clauses;
    VectorClauseDatabase db(config, &clauses);
    AuxVarManager aux(10);
    const PBEnc::PBConstraint both({{1, 3}, {-2, 4}, {3, 2}, {4, 1}}, PBEnc::BOTH, 7, 2);
    std::string out;
    const std::string err =
        pbtest::stderrOf([&] { out = pbtest::stdoutOf([&] { driver.encode(both, db, aux); }); });
    EXPECT_EQ(err, "c [pbenc] error: could not encode a constraint\n");
    // The echo lists terms in the order 4, 3, 2, 1 by weight, shows -x2 for the negated literal,
    // and ends with both bounds.
    EXPECT_EQ(out, "c [pbenc] current constraint: 4 -x2 +3 x1 +2 x3 +1 x4 >= 2 =< 7 \n");
    // A failed constraint adds no clause and raises the driver's failure count to one.
    EXPECT_TRUE(clauses.empty());
    EXPECT_EQ(driver.getFailedEncodings(), 1);
}

// ---- vector entries ----

TEST(VectorEntries, SizeMismatchLeavesTheFormulaAlone) {
    // A default-constructed driver is used, with no shared configuration passed in.
    PB2CNF driver;
    Clauses formula{{1, 2}};
    int32_t result = -1;
    // Two weights against three literals trigger the size error.
    EXPECT_EQ(pbtest::stderrOf([&] { result = driver.encodeLeq({1, 1}, {1, 2, 3}, 1, formula, 10); }),
              "c [PBEnc] error: size of weights differ from size of literals, can not encode "
              "constraint\n");
    // A mismatch returns 0 and leaves the caller's formula untouched.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(formula, (Clauses{{1, 2}}));
}

TEST(VectorEntries, AppendAndReportTheLargestVariable) {
    PB2CNF driver;
    Clauses formula{{9}};
    // At most one of two literals needs one clause and no auxiliary; the result is 9, and the new
    // clause is appended after the existing {9}.
    EXPECT_EQ(driver.encodeLeq({1, 1}, {1, 2}, 1, formula, 10), 9);
    EXPECT_EQ(formula, (Clauses{{9}, {-2, -1}}));
    Clauses amo;
    EXPECT_GE(driver.encodeAtMostK({1, 2, 3, 4, 5, 6}, 1, amo, 10), 10);
    // geq <= sum <= leq with the upper bound first
    Clauses both;
    // The upper bound 5 is passed before the lower bound 2, as the comment above says.
    driver.encodeBoth({1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}, 5, 2, both, 10);
    EXPECT_EQ(pbsem::checkExact(both, 6,
                                [](uint32_t a) {
                                    // All six literals are positive, so the count of set bits is
                                    // the sum.
                                    const int count = __builtin_popcount(a);
                                    return 2 <= count && count <= 5;
                                }),
              "");
    Clauses atLeast;
    // At least 3 of 4 is checked over the four input variables only.
    driver.encodeAtLeastK({1, 2, 3, 4}, 3, atLeast, 10);
    EXPECT_EQ(pbsem::checkExact(atLeast, 4, [](uint32_t a) { return __builtin_popcount(a) >= 3; }),
              "");
}

// ---- incremental entries ----

struct IncrementalCase {
    // Each case holds the terms, the starting bounds, and lists of bounds tightened afterwards;
    // the upper bounds are applied first, then the lower ones.
    std::string name;
    std::function<void(PBConfigClass&)> configure;
    std::vector<WeightedLit> terms;
    PBEnc::Comparator comparator;
    int64_t leq, geq;
    std::vector<int64_t> tighterLeq, tighterGeq;
};

std::ostream& operator<<(std::ostream& out, const IncrementalCase& c) { return out << c.name; }

class IncrementalEntries : public ::testing::TestWithParam<IncrementalCase> {};

TEST_P(IncrementalEntries, TightenedBoundsAreEncodedExactly) {
    const IncrementalCase& param = GetParam();
    auto config = std::make_shared<PBConfigClass>();
    param.configure(*config);
    PB2CNF driver(config);
    // The incremental constraint is guarded by variable 7, like the reference meaning rebuilt in
    // check.
    IncPBConstraint constraint(param.terms, param.comparator, param.leq, param.geq);
    constraint.addConditional(7);
    Clauses clauses;
    VectorClauseDatabase db(config, &clauses);
    AuxVarManager aux(50);
    // The first call encodes the starting bounds; encodeNewLeq and encodeNewGeq then add clauses
    // to the same database and manager.
    driver.encodeIncInital(constraint, db, aux);
    int64_t leq = param.leq, geq = param.geq;
    // Rebuilds the reference meaning from the current bounds. Only the side named by the
    // comparator counts, so a GEQ case ignores leq.
    auto check = [&] {
        PBEnc::PBConstraint meaning(param.terms, PBEnc::BOTH, leq, geq);
        if (param.comparator == PBEnc::LEQ)
            meaning = PBEnc::PBConstraint(param.terms, PBEnc::LEQ, leq);
        if (param.comparator == PBEnc::GEQ)
            meaning = PBEnc::PBConstraint(param.terms, PBEnc::GEQ, geq);
        meaning.addConditional(7);
        return pbsem::checkExact(clauses, 7, [&](uint32_t a) { return pbsem::holds(meaning, a); });
    };
    ASSERT_EQ(check(), "") << "initial";
    for (int64_t bound : param.tighterLeq) {
        constraint.encodeNewLeq(bound, db, aux);
        // min and max keep the reference at the tightest bound applied so far.
        leq = std::min(leq, bound);
        ASSERT_EQ(check(), "") << "leq " << bound;
    }
    for (int64_t bound : param.tighterGeq) {
        constraint.encodeNewGeq(bound, db, aux);
        geq = std::max(geq, bound);
        ASSERT_EQ(check(), "") << "geq " << bound;
    }
    EXPECT_TRUE(db.getConditionals().empty());
}

// The weights sum to 17 and two literals are negated, so the bounds up to 14 in the cases below
// stay inside the reachable range.
const std::vector<WeightedLit> kGeneral = {{1, 3}, {-2, 2}, {3, 5}, {4, 1}, {5, 4}, {-6, 2}};
// Unit weights with one negated literal; these cases take the at-most-k and at-most-one paths.
const std::vector<WeightedLit> kUnits = {{1, 1}, {2, 1}, {-3, 1}, {4, 1}, {5, 1}, {6, 1}};
void defaults(PBConfigClass&) {}

// The amo case tightens at most one to none, amo_exactly raises the lower bound to give exactly
// one, and settled moves an upper bound of 0 to -1, which no assignment meets while 7 holds.
const IncrementalCase kIncremental[] = {
    {"pb_best", defaults, kGeneral, PBEnc::LEQ, 12, 0, {10, 6, 0}, {}},
    {"pb_adder", [](PBConfigClass& c) { c.pb_encoder = 4; }, kGeneral, PBEnc::LEQ, 12, 0,
     {11, 7, 2}, {}},
    {"pb_swc", [](PBConfigClass& c) { c.pb_encoder = 2; }, kGeneral, PBEnc::GEQ, 0, 3, {},
     {5, 9, 12}},
    {"pb_both_adder", [](PBConfigClass& c) { c.pb_encoder = 4; }, kGeneral, PBEnc::BOTH, 14, 2,
     {12, 9}, {4, 6}},
    {"pb_both_swc", defaults, kGeneral, PBEnc::BOTH, 14, 2, {12, 9}, {4, 6}},
    {"amk_best", defaults, kUnits, PBEnc::LEQ, 4, 0, {3, 2}, {}},
    {"amk_card", [](PBConfigClass& c) { c.amk_encoder = 2; }, kUnits, PBEnc::BOTH, 4, 1, {3},
     {2, 3}},
    {"amo", defaults, kUnits, PBEnc::LEQ, 1, 0, {0}, {}},
    {"amo_exactly", defaults, kUnits, PBEnc::BOTH, 1, 0, {}, {1}},
    {"settled", defaults, kUnits, PBEnc::LEQ, 0, 0, {-1}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, IncrementalEntries, ::testing::ValuesIn(kIncremental),
                         [](const ::testing::TestParamInfo<IncrementalCase>& info) {
                             return info.param.name;
                         });

}  // namespace
