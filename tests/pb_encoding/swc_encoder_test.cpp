// The sequential weight counter: exact clauses, estimates, semantics and
// its incremental state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "pb_encoding/inc_simple_pb_constraint.hpp"
#include "pb_encoding/swc_encoder.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/pb_test_kit.hpp"

using PBEnc::PBConstraint;
using Clauses = std::vector<std::vector<int>>;

namespace {

// Each test builds its own default configuration, so no settings carry over between tests.
std::shared_ptr<PBConfigClass> defaultConfig() { return std::make_shared<PBConfigClass>(); }

}  // namespace

TEST(SwcEncoderTest, ExactClauses) {
    auto config = defaultConfig();
    SWC_Encoder encoder(config);
    {
        VectorClauseDatabase db(config);
        AuxVarManager aux(3);
        // The constraint is 2*x1 + x2 <= 2 with weight sum 3 and largest weight 2, under
        // conditional 9. Auxiliaries start at 3.
        SimplePBConstraint s(3, 2, PB, {{1, 2}, {2, 1}}, PBEnc::LEQ, 2);
        s.addConditional(9);
        encoder.encode(s, db, aux);
        // Auxiliaries 3 to 6 appear in the expected list, and only its final clause carries the
        // negated conditional -9. The database's own conditional list stays empty afterwards.
        EXPECT_EQ(db.getClauses(), (Clauses{{-3, 5}, {-4, 6}, {-1, 3}, {-1, 4}, {-2, 5}, {-3, -2, 6}, {-4, -2, -9}}));
        EXPECT_TRUE(db.getConditionals().empty());
    }
    {
        VectorClauseDatabase db(config);
        AuxVarManager aux(3);
        SimplePBConstraint s(2, 2, PB, {{1, 2}}, PBEnc::LEQ, 3);
        s.addConditional(9);
        encoder.encode(s, db, aux);
        // A single term of weight 2 under bound 3 still yields two clauses for x1, followed by the
        // unit clause -5.
        EXPECT_EQ(db.getClauses(), (Clauses{{-1, 3}, {-1, 4}, {-5}}));
    }
    {
        // A range is encoded complete and ends with the lower-bound units.
        VectorClauseDatabase db(config);
        AuxVarManager aux(3);
        SimplePBConstraint s(2, 1, AMK, {{1, 1}, {2, 1}}, PBEnc::BOTH, 2, 1);
        s.addConditional(9);
        encoder.encode(s, db, aux);
        // The last clause is the lower-bound unit on auxiliary 5, with the negated conditional 9
        // attached.
        EXPECT_EQ(db.getClauses().back(), (std::vector<int>{5, -9}));
        EXPECT_EQ(db.getClauses().size(), 12u);  // families 1 to 9: 2, 2, 1, 2, 1, 1, 1, 1, 1
    }
}

TEST(SwcEncoderTest, Estimates) {
    auto config = defaultConfig();
    SWC_Encoder encoder(config);
    std::vector<PBEnc::WeightedLit> lits{{1, 1}, {2, 2}, {3, 3}};
    const SimplePBConstraint leq(6, 3, PB, lits, PBEnc::LEQ, 5);
    const SimplePBConstraint both(6, 3, PB, lits, PBEnc::BOTH, 5, 1);
    // Here BOTH and both incremental constraints get twice the LEQ estimate, 60 against 30.
    EXPECT_EQ(encoder.encodingValue(leq), 30);
    EXPECT_EQ(encoder.encodingValue(both), 60);
    auto inc = std::make_shared<IncSimplePBConstraint>(6, 3, 0, PB, lits, PBEnc::LEQ, 5);
    EXPECT_EQ(encoder.encodingValue(inc), 60);
    auto incBoth = std::make_shared<IncSimplePBConstraint>(6, 3, 0, PB, lits, PBEnc::BOTH, 5, 1);
    EXPECT_EQ(encoder.encodingValue(incBoth), 60);

    // Figures beyond 64 bits stay at the limit instead of wrapping.
    const int64_t huge = int64_t(1) << 61;
    const SimplePBConstraint wide(3 * huge, huge, PB, lits, PBEnc::LEQ, huge);
    // Weight sum 3*2^61 with bound 2^61 gives an estimate that saturates at the int64 maximum.
    EXPECT_EQ(encoder.encodingValue(wide), std::numeric_limits<int64_t>::max());
    auto incWide = std::make_shared<IncSimplePBConstraint>(3 * huge, huge, 0, PB, lits, PBEnc::LEQ, huge);
    EXPECT_EQ(encoder.encodingValue(incWide), std::numeric_limits<int64_t>::max());
}

// After an incremental encoding the encoder is back in plain mode: a LEQ
// constraint gets the incomplete counter again.
TEST(SwcEncoderTest, PlainEncodingAfterIncrementalOne) {
    auto config = defaultConfig();
    std::vector<PBEnc::WeightedLit> lits{{1, 2}, {2, 1}};
    auto countPlain = [&](SWC_Encoder& encoder) {
        VectorClauseDatabase db(config);
        AuxVarManager aux(3);
        encoder.encode(SimplePBConstraint(3, 2, PB, lits, PBEnc::LEQ, 2), db, aux);
        return db.getClauses();
    };
    SWC_Encoder fresh(config);
    const Clauses plain = countPlain(fresh);

    SWC_Encoder used(config);
    VectorClauseDatabase db(config);
    AuxVarManager aux(3);
    auto inc = std::make_shared<IncSimplePBConstraint>(3, 2, 0, PB, lits, PBEnc::LEQ, 2);
    used.encode(inc, db, aux);
    // The incremental encoding attaches its data to the constraint, and the cast checks that the
    // data has the SWC type.
    auto data = std::dynamic_pointer_cast<SWC_Encoder::SWCIncData>(inc->getIncrementalData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getOutputs(), (std::vector<int>{5, 6}));
    // The complete incremental encoding has more clauses than the plain one for the same
    // constraint.
    EXPECT_GT(db.getClauses().size(), plain.size());
    // The encoder already used incrementally now gives exactly the same clauses as a fresh one, so
    // no incremental mode is left over.
    EXPECT_EQ(countPlain(used), plain);
}

TEST(SwcEncoderTest, EncodesRandomConstraintsExactly) {
    // The fixed seed makes all 800 rounds reproducible, and the failure message names the round.
    std::mt19937 rng(5);
    for (int round = 0; round < 800; ++round) {
        const PBConstraint c = pbtest::randomConstraint(rng);
        // preEncodeThen runs the PreEncoder first, so constraints it classifies as DONTCARE add no
        // clauses.
        ASSERT_TRUE(pbtest::encodesExactly(pbtest::preEncodeThen<SWC_Encoder>, c)) << "round " << round;
    }
}

// The incremental encoding is complete, keeps the top row, and tightening
// through the kept row matches the tighter constraint exactly.
TEST(SwcEncoderTest, IncrementalTighteningIsExact) {
    std::mt19937 rng(9);
    pbtest::RandomShape shape;
    shape.positiveOnly = true;
    shape.variables = 6;
    for (int round = 0; round < 150; ++round) {
        PBConstraint drawn = pbtest::randomConstraint(rng, shape);
        std::vector<PBEnc::WeightedLit> lits;
        std::vector<int> seen;
        int64_t sum = 0, heaviest = 0;
        for (const auto& wl : drawn.getWeightedLiterals()) {
            // Repeated variables are dropped and the first occurrence kept, so lits has distinct
            // variables with positive weights.
            if (std::find(seen.begin(), seen.end(), std::abs(wl.lit)) != seen.end()) continue;
            seen.push_back(std::abs(wl.lit));
            lits.push_back(wl);
            sum += wl.weight;
            heaviest = std::max(heaviest, wl.weight);
        }
        // k is drawn from [heaviest, sum-1], which must be non-empty. For example, a single weight
        // 3 gives heaviest 3 > sum-1 = 2 and is skipped.
        if (lits.empty() || heaviest > sum - 1) continue;
        const int64_t k = std::uniform_int_distribution<int64_t>(heaviest, sum - 1)(rng);
        auto inc = std::make_shared<IncSimplePBConstraint>(sum, heaviest, 0, PB, lits, PBEnc::LEQ, k);
        inc->addConditionals(drawn.getConditionals());

        auto config = defaultConfig();
        VectorClauseDatabase db(config);
        AuxVarManager aux(20);
        SWC_Encoder encoder(config);
        encoder.encode(inc, db, aux);
        auto data = std::dynamic_pointer_cast<SWC_Encoder::SWCIncData>(inc->getIncrementalData());
        ASSERT_TRUE(data);
        // The incremental data keeps exactly k outputs.
        ASSERT_EQ(data->getOutputs().size(), static_cast<std::size_t>(k));

        // The new bound lies strictly below k, in [0, k-1].
        const int64_t tighter = std::uniform_int_distribution<int64_t>(0, k - 1)(rng);
        inc->encodeNewLeq(tighter, db, aux);
        EXPECT_EQ(inc->getLeq(), tighter);
        ASSERT_TRUE(db.getConditionals().empty());
        PBConstraint expected(lits, PBEnc::LEQ, tighter);
        expected.addConditionals(drawn.getConditionals());
        // No literal is passed as always true, so the conditionals are inputs and both of their
        // values are checked.
        ASSERT_TRUE(pbtest::satisfiableExactlyWhen(db.getClauses(), pbtest::inputVariables(expected),
                                                   [&](const std::vector<bool>& v) { return pbtest::holds(expected, v); }))
            << pbtest::describe(expected);
    }
}

TEST(SwcEncoderTest, IncrementalDataRangesAndMisuse) {
    auto config = defaultConfig();
    std::vector<int> outputs{11, 12, 13};
    // Data built directly from three output variables, with no encoder involved.
    SWC_Encoder::SWCIncData data(outputs);
    VectorClauseDatabase db(config);
    AuxVarManager aux(20);
    // The expected clauses show that LEQ 1 forbids the second output and GEQ 2 requires it, each
    // with the negated conditionals appended. GEQ 0 adds nothing.
    data.encodeNewLeq(1, db, aux, {4});
    data.encodeNewGeq(2, db, aux, {4, -5});
    data.encodeNewGeq(0, db, aux, {4});
    EXPECT_EQ(db.getClauses(), (Clauses{{-12, -4}, {12, -4, 5}}));
    EXPECT_TRUE(db.getConditionals().empty());
    // These bounds are expected to throw invalid_argument instead of encoding.
    EXPECT_THROW(data.encodeNewLeq(3, db, aux, {}), std::invalid_argument);
    EXPECT_THROW(data.encodeNewGeq(4, db, aux, {}), std::invalid_argument);

    SWC_Encoder encoder(config);
    // An empty constraint is expected to throw invalid_argument.
    EXPECT_THROW(encoder.encode(SimplePBConstraint(0, 0, PB, {}, PBEnc::LEQ, 1), db, aux), std::invalid_argument);
    // BOTH with geq 2 above leq 1 is expected to throw invalid_argument.
    EXPECT_THROW(encoder.encode(SimplePBConstraint(2, 1, AMK, {{1, 1}, {2, 1}}, PBEnc::BOTH, 1, 2), db, aux),
                 std::invalid_argument);
    const int64_t huge = int64_t(1) << 62;
    // Weight 2^62 with sum 2^62 + 1 is expected to throw length_error.
    EXPECT_THROW(encoder.encode(SimplePBConstraint(huge + 1, huge, PB, {{1, huge}, {2, 1}}, PBEnc::LEQ, huge), db, aux),
                 std::length_error);
    // The throwing calls add no clauses, so only the two clauses from the data remain.
    EXPECT_EQ(db.getClauses().size(), 2u);
}
