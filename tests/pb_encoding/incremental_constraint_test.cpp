// Incremental constraints: tightening, translation by the normalisation
// constant, misuse, and the simple incremental data kinds.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pb_encoding/amo_incremental_data.hpp"
#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/inc_pb_constraint.hpp"
#include "pb_encoding/incremental_dont_care.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/pb_test_kit.hpp"

using PBEnc::WeightedLit;
using Clauses = std::vector<std::vector<int>>;

namespace {

// Records every tightening asked of it.
class RecordingData : public IncrementalData {
public:
    // One entry per call: the bound, the number of conditionals passed in, and the number active
    // in the database at that moment. "active 0" shows the conditionals arrive as an argument and
    // are not pushed.
    std::vector<std::string> calls;
    void encodeNewGeq(int64_t b, ClauseDatabase& db, AuxVarManager&, std::vector<int32_t> c) override {
        calls.push_back("geq " + std::to_string(b) + " conds " + std::to_string(c.size()) + " active " +
                        std::to_string(db.getConditionals().size()));
    }
    void encodeNewLeq(int64_t b, ClauseDatabase& db, AuxVarManager&, std::vector<int32_t> c) override {
        calls.push_back("leq " + std::to_string(b) + " conds " + std::to_string(c.size()) + " active " +
                        std::to_string(db.getConditionals().size()));
    }
};

// lits are (literal, weight) pairs with weight sum 9 and largest weight 4, the two numbers
// simple() passes first. Every simple constraint carries conditional 7 and the shared data, so
// calls and clauses are read off f.data and f.db.
struct Fixture {
    std::shared_ptr<PBConfigClass> config = std::make_shared<PBConfigClass>();
    VectorClauseDatabase db{config};
    AuxVarManager aux{50};
    std::shared_ptr<RecordingData> data = std::make_shared<RecordingData>();
    std::vector<WeightedLit> lits{{1, 2}, {2, 3}, {3, 4}};

    // offset is the normalisation constant by which a bound is translated before it reaches the
    // simple constraint. BOTH takes both bounds; other comparators take only leq.
    std::shared_ptr<IncSimplePBConstraint> simple(PBEnc::Comparator comparator, int64_t leq, int64_t geq,
                                                  int64_t offset) {
        auto s = comparator == PBEnc::BOTH
                     ? std::make_shared<IncSimplePBConstraint>(9, 4, offset, PB, lits, comparator, leq, geq)
                     : std::make_shared<IncSimplePBConstraint>(9, 4, offset, PB, lits, comparator, leq);
        s->addConditional(7);
        s->setIncrementalData(data);
        return s;
    }
};

}  // namespace

TEST(IncPBConstraintTest, TighteningTheUpperBound) {
    Fixture f;
    IncPBConstraint c(f.lits, PBEnc::LEQ, 5);
    c.setIncSimplePBConstraint(f.simple(PBEnc::LEQ, 5, 0, 0));
    // An equal (5) or looser (6) upper bound changes nothing and never reaches the data. The bound
    // 4 tightens both the constraint and its simple form.
    c.encodeNewLeq(5, f.db, f.aux);
    c.encodeNewLeq(6, f.db, f.aux);
    EXPECT_EQ(c.getLeq(), 5);
    EXPECT_TRUE(f.data->calls.empty());
    c.encodeNewLeq(4, f.db, f.aux);
    EXPECT_EQ(c.getLeq(), 4);
    EXPECT_EQ(c.getIncSimplePBConstraint()->getLeq(), 4);
    c.encodeNewLeq(4, f.db, f.aux);
    EXPECT_EQ(f.data->calls, (std::vector<std::string>{"leq 4 conds 1 active 0", "leq 4 conds 1 active 0"}));

    // Bound 0: one unit per literal under the conditionals; below 0: unsat.
    c.encodeNewLeq(0, f.db, f.aux);
    // Bound 0 forbids every literal: one clause per literal, each guarded by ¬7, and no data call.
    EXPECT_EQ(f.db.getClauses(), (Clauses{{-1, -7}, {-2, -7}, {-3, -7}}));
    c.encodeNewLeq(-1, f.db, f.aux);
    // A negative bound is unsatisfiable: only ¬7 is added, the database is marked unsat, and no
    // conditional stays pushed.
    EXPECT_EQ(f.db.getClauses().back(), (std::vector<int>{-7}));
    EXPECT_TRUE(f.db.isSetToUnsat());
    EXPECT_TRUE(f.db.getConditionals().empty());
    EXPECT_EQ(f.data->calls.size(), 2u);
}

TEST(IncPBConstraintTest, BoundsAreTranslatedByTheNormalisationConstant) {
    Fixture f;
    // A GEQ constraint is kept as an upper bound on the negated sum.
    IncPBConstraint geq(f.lits, PBEnc::GEQ, 2);
    geq.setIncSimplePBConstraint(f.simple(PBEnc::LEQ, 7, 0, 9));
    // The lower bound 2 equals the initial one, so nothing is asked. The bound 4 becomes the upper
    // bound 9 − 4 = 5 on the negated sum, shifted by the offset 9.
    geq.encodeNewGeq(2, f.db, f.aux);
    EXPECT_TRUE(f.data->calls.empty());
    geq.encodeNewGeq(4, f.db, f.aux);
    EXPECT_EQ(geq.getGeq(), 4);
    EXPECT_EQ(f.data->calls, (std::vector<std::string>{"leq 5 conds 1 active 0"}));

    Fixture g;
    IncPBConstraint range(g.lits, PBEnc::BOTH, 8, 2);
    auto s = g.simple(PBEnc::BOTH, 8, 2, 0);
    range.setIncSimplePBConstraint(s);
    // Lower bound 0 is looser than 2 and is ignored; 5 tightens it and reaches the data as a geq
    // call.
    range.encodeNewGeq(0, g.db, g.aux);
    range.encodeNewGeq(5, g.db, g.aux);
    EXPECT_EQ(s->getGeq(), 5);
    range.encodeNewLeq(4, g.db, g.aux);  // below the current lower bound
    // An upper bound below the lower one leaves the range empty: the unit ¬7 is added and the
    // database is set unsat, with no data call.
    EXPECT_TRUE(g.db.isSetToUnsat());
    EXPECT_EQ(g.db.getClauses(), (Clauses{{-7}}));
    EXPECT_EQ(g.data->calls, (std::vector<std::string>{"geq 5 conds 1 active 0"}));
}

// Bounds after translation that ask nothing of the incremental data, and
// translations beyond 64 bits.
TEST(IncSimplePBConstraintTest, BoundsThatAddNothing) {
    Fixture f;
    auto s = f.simple(PBEnc::BOTH, 8, -3, 0);
    s->encodeNewGeq(-1, f.db, f.aux);  // above the initial -3, but not above 0
    EXPECT_EQ(s->getGeq(), -1);
    s->encodeNewGeq(-5, f.db, f.aux);  // not above the initial bound
    EXPECT_EQ(s->getGeq(), -3);

    auto shifted = f.simple(PBEnc::BOTH, 8, 0, 5);
    // Adding the offset 5 to INT64_MAX leaves the 64-bit range. The upper bound stays 8 and
    // nothing is encoded.
    shifted->encodeNewLeq(std::numeric_limits<int64_t>::max(), f.db, f.aux);
    EXPECT_EQ(shifted->getLeq(), 8);
    shifted->encodeNewGeq(std::numeric_limits<int64_t>::max(), f.db, f.aux);  // beyond the upper bound
    EXPECT_TRUE(f.db.isSetToUnsat());
    EXPECT_EQ(f.db.getClauses(), (Clauses{{-7}}));
    EXPECT_TRUE(f.data->calls.empty());
}

TEST(IncPBConstraintTest, DualEncodedConstraintUsesItsHalves) {
    Fixture f;
    // Each half is its own simple constraint. The upper bound goes to upper with its own data. The
    // lower bound goes to the GEQ half, kept over the negated sum with offset 9, so geq 3 arrives
    // as leq 9 − 3 = 6.
    IncPBConstraint range(f.lits, PBEnc::BOTH, 8, 2);
    auto upperData = std::make_shared<RecordingData>();
    auto upper = f.simple(PBEnc::LEQ, 8, 0, 0);
    upper->setIncrementalData(upperData);
    range.setLeqIncSimplePBConstraint(upper);
    range.setGeqIncSimplePBConstraint(f.simple(PBEnc::LEQ, 7, 0, 9));
    EXPECT_TRUE(range.isDualEncoded());
    range.encodeNewLeq(6, f.db, f.aux);
    range.encodeNewGeq(3, f.db, f.aux);
    EXPECT_EQ(upperData->calls, (std::vector<std::string>{"leq 6 conds 1 active 0"}));
    EXPECT_EQ(f.data->calls, (std::vector<std::string>{"leq 6 conds 1 active 0"}));
}

TEST(IncPBConstraintTest, MisuseIsReportedNotEncoded) {
    Fixture f;
    IncPBConstraint unencoded(f.lits, PBEnc::BOTH, 8, 2);
    // With no simple constraint set, tightening either bound is a logic_error.
    EXPECT_THROW(unencoded.encodeNewLeq(3, f.db, f.aux), std::logic_error);
    EXPECT_THROW(unencoded.encodeNewGeq(3, f.db, f.aux), std::logic_error);

    IncPBConstraint upperOnly(f.lits, PBEnc::LEQ, 5);
    upperOnly.setIncSimplePBConstraint(f.simple(PBEnc::LEQ, 5, 0, 0));
    // Tightening the side that a one-sided constraint lacks is an invalid_argument.
    EXPECT_THROW(upperOnly.encodeNewGeq(3, f.db, f.aux), std::invalid_argument);
    IncPBConstraint lowerOnly(f.lits, PBEnc::GEQ, 2);
    lowerOnly.setIncSimplePBConstraint(f.simple(PBEnc::LEQ, 7, 0, 9));
    EXPECT_THROW(lowerOnly.encodeNewLeq(1, f.db, f.aux), std::invalid_argument);

    auto withoutData = std::make_shared<IncSimplePBConstraint>(9, 4, 0, PB, f.lits, PBEnc::LEQ, 5);
    // A simple constraint with no incremental data throws as well. None of these calls writes a
    // clause or marks the database.
    EXPECT_THROW(withoutData->encodeNewLeq(3, f.db, f.aux), std::logic_error);
    EXPECT_TRUE(f.db.getClauses().empty());
    EXPECT_FALSE(f.db.isSetToUnsat());
    EXPECT_TRUE(f.data->calls.empty());
}

TEST(IncPBConstraintTest, ConstructionAndDerivedConstraints) {
    // A default constraint is a BOTH with no terms and prints as TRUE.
    IncPBConstraint empty;
    EXPECT_EQ(empty.getComparator(), PBEnc::BOTH);
    EXPECT_EQ(pbtest::stdoutOf([&] { empty.print(); }), "TRUE\n");

    IncPBConstraint c({{1, 2}, {-2, 3}, {3, 1}}, PBEnc::BOTH, 4, 1);
    c.addConditionals({5, -6});
    // print lists the conditionals, each followed by a comma, then the weight and literal of each
    // term, then the lower and upper bounds.
    EXPECT_EQ(pbtest::stdoutOf([&] { c.print(); }), "[5,-6,] => 2 x1 +3 -x2 +1 x3 >= 1 =< 4\n");
    // getNonIncConstraint and getGeqConstraint keep the bounds but drop the conditionals.
    const PBEnc::PBConstraint plain = c.getNonIncConstraint();
    EXPECT_EQ(plain.getLeq(), 4);
    EXPECT_EQ(plain.getGeq(), 1);
    EXPECT_TRUE(plain.getConditionals().empty());
    EXPECT_EQ(c.getLeqConstraint().getComparator(), PBEnc::LEQ);
    EXPECT_EQ(c.getGeqConstraint().getGeq(), 1);
    EXPECT_TRUE(c.getGeqConstraint().getConditionals().empty());
    IncPBConstraint geq({{1, 1}}, PBEnc::GEQ, 3);
    EXPECT_EQ(geq.getGeq(), 3);
    // A one-sided constraint reports 0 for the bound it lacks.
    EXPECT_EQ(geq.getLeq(), 0);
    IncPBConstraint leq({{1, 1}}, PBEnc::LEQ, 3);
    EXPECT_EQ(leq.getLeq(), 3);
    EXPECT_EQ(leq.getGeq(), 0);
    // One bound for a range is the equality.
    IncPBConstraint equal({{1, 1}, {2, 1}}, PBEnc::BOTH, 1);
    EXPECT_EQ(equal.getLeq(), 1);
    EXPECT_EQ(equal.getGeq(), 1);
    EXPECT_EQ(pbtest::stdoutOf([&] { equal.print(); }), "1 x1 +1 x2 >= 1 =< 1\n");
}

TEST(IncrementalDataTest, DontCareAndAtMostOneKinds) {
    auto config = std::make_shared<PBConfigClass>();
    VectorClauseDatabase db(config);
    AuxVarManager aux(10);
    // Bounds of 0 add nothing. leq −1 or geq 1 each add the negated conditionals as a clause; that
    // clause is empty when none are given, which marks the database unsat.
    IncrementalDontCare settled;
    settled.encodeNewLeq(0, db, aux, {3});
    settled.encodeNewGeq(0, db, aux, {3});
    EXPECT_TRUE(db.getClauses().empty());
    settled.encodeNewLeq(-1, db, aux, {3});
    settled.encodeNewGeq(1, db, aux, {});
    EXPECT_EQ(db.getClauses(), (Clauses{{-3}, {}}));
    EXPECT_TRUE(db.isSetToUnsat());

    db.clearDatabase();
    std::vector<int> lits{1, -2, 4};
    // leq 0 adds nothing here. geq 17 requires one of the literals, guarded by the database's
    // active conditional 8 and the passed conditional 9.
    AMOIncrementalData amo(lits);
    db.addConditional(8);
    amo.encodeNewLeq(0, db, aux, {9});
    EXPECT_TRUE(db.getClauses().empty());
    amo.encodeNewGeq(17, db, aux, {9});
    // The passed conditional 9 serves only this clause; afterwards the database again holds just
    // 8.
    EXPECT_EQ(db.getClauses(), (Clauses{{1, -2, 4, -8, -9}}));
    EXPECT_EQ(db.getConditionals(), (std::vector<int>{8}));
}
