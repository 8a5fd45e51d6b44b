// Clause databases: conditionals, duplicate merging, unsat, counting and
// the vector database.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "pb_encoding/clause_helpers.hpp"
#include "pb_encoding/counting_clause_database.hpp"
#include "pb_encoding/formula_class.hpp"
#include "pb_encoding/vector_clause_database.hpp"

using Clauses = std::vector<std::vector<int>>;

namespace {

// Fresh configuration for each database, with only duplicate merging chosen.
std::shared_ptr<PBConfigClass> configWith(bool dedup) {
    auto config = std::make_shared<PBConfigClass>();
    config->dedup_clause_literals = dedup;
    return config;
}

// One delivery: the database conditionals added before the clause, and the single clause expected
// to arrive.
struct DeliveryCase {
    bool dedup;
    std::vector<int> conditionals;
    std::vector<int> clause;
    std::vector<int> delivered;
};

// Keeps the test names readable (GoogleTest would print the raw bytes).
void PrintTo(const DeliveryCase& c, std::ostream* os) {
    *os << (c.dedup ? "dedup" : "plain") << ", " << c.conditionals.size() << " conditionals, clause of "
        << c.clause.size();
}

class ClauseDeliveryTest : public testing::TestWithParam<DeliveryCase> {};

}  // namespace

TEST_P(ClauseDeliveryTest, ExtendsByNegatedConditionals) {
    const DeliveryCase& c = GetParam();
    VectorClauseDatabase db(configWith(c.dedup));
    db.addConditionals(c.conditionals);
    db.addClause(c.clause);
    ASSERT_EQ(db.getClauses().size(), 1u);
    EXPECT_EQ(db.getClauses()[0], c.delivered);
    EXPECT_FALSE(db.isSetToUnsat());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClauseDeliveryTest,
    testing::Values(DeliveryCase{false, {3, -7}, {1, 2}, {1, 2, -3, 7}}, DeliveryCase{false, {}, {1, 2}, {1, 2}},
                    DeliveryCase{true, {2}, {1, 1, -2}, {1, -2}}, DeliveryCase{true, {}, {1, 2, 1}, {1, 2, 1}},
                    DeliveryCase{true, {5, 5}, {1, -5}, {1, -5}}, DeliveryCase{false, {}, {}, {}},
                    DeliveryCase{false, {}, {4, 0, -4}, {4, 0, -4}}, DeliveryCase{false, {6}, {}, {-6}}));

TEST(ClauseDatabaseTest, ShortClausesDropATrailingZero) {
    VectorClauseDatabase db(configWith(false));
    db.addConditional(9);
    db.addClause(1);
    db.addClause(1, 2);
    // The short forms treat a final 0 as an end marker and drop it; in (1, 0, 3, 0) the inner 0
    // stays.
    db.addClause(1, 2, 0);
    db.addClause(1, 2, 3, 4);
    db.addClause(1, 0, 3, 0);
    EXPECT_EQ(db.getClauses(), (Clauses{{1, -9}, {1, 2, -9}, {1, 2, -9}, {1, 2, 3, 4, -9}, {1, 0, 3, -9}}));
}

namespace {

// Adds two clauses of its own, through the scratch-list entries, before it
// keeps a clause whose first literal is positive.
class EchoingDatabase : public ClauseDatabase {
public:
    using ClauseDatabase::ClauseDatabase;
    // Receives the clause already extended by the conditionals, so under conditional 9 the first
    // literal is still x1 or x3. The nested clauses start with a negative literal and do not
    // recurse.
    void addClauseIntern(const std::vector<int>& clause) override {
        if (!clause.empty() && clause[0] > 0) {
            PBEnc::addClauseOf(*this, {-clause[0], 100});
            addClause(-clause[0], 200);
        }
        kept.push_back(clause);
    }
    Clauses kept;
};

}  // namespace

TEST(ClauseDatabaseTest, ClausesAddedDuringADeliveryLeaveItIntact) {
    for (bool conditional : {false, true}) {
        EchoingDatabase db(configWith(false));
        if (conditional) db.addConditional(9);
        PBEnc::addClauseOf(db, {1, 2});
        db.addClause(3, 4, 5);
        // Nested clauses are kept before the clause that caused them, and they too get −9 when
        // conditional 9 is set.
        Clauses expected{{-1, 100}, {-1, 200}, {1, 2}, {-3, 100}, {-3, 200}, {3, 4, 5}};
        if (conditional)
            for (auto& clause : expected) clause.push_back(-9);
        EXPECT_EQ(db.kept, expected) << conditional;
    }
}

TEST(ClauseDatabaseTest, UnsatUnderConditionalsAndConditionalStack) {
    VectorClauseDatabase db(configWith(false));
    db.addUnsat();
    EXPECT_TRUE(db.isSetToUnsat());
    db.addConditional(5);
    db.addUnsat();
    // Unsat with no conditional stores the empty clause, while under conditional 5 it stores {−5};
    // the flag stays set until cleared.
    EXPECT_EQ(db.getClauses(), (Clauses{{}, {-5}}));
    db.deleteIsSetToUnsatFlag();
    EXPECT_FALSE(db.isSetToUnsat());

    db.addConditionals({4, 5});
    // getConditionals returns the list itself: 5, 4, 5 after the add, then 5 after two pops.
    db.getConditionals().pop_back();
    db.getConditionals().pop_back();
    EXPECT_EQ(db.getConditionals(), (std::vector<int>{5}));

    db.addClauses({{1}, {2, 3}});
    EXPECT_EQ(db.getClauses().back(), (std::vector<int>{2, 3, -5}));
}

TEST(ClauseDatabaseTest, CountingDatabaseCountsEveryDelivery) {
    CountingClauseDatabase db(configWith(false));
    db.addClause({1, 2});
    db.addClause({});
    db.addUnsat();
    // The empty clause and the unsat delivery each count as one.
    EXPECT_EQ(db.getNumberOfClauses(), 3u);
    db.clearDataBase();
    EXPECT_EQ(db.getNumberOfClauses(), 0u);
}

TEST(ClauseDatabaseTest, VectorDatabaseOnCallersListAndPrinting) {
    Clauses mine{{7}};
    {
        VectorClauseDatabase db(configWith(false), &mine);
        db.addClause({1, -2});
        db.addClause({3});
        db.addClause(std::vector<int>{});
        EXPECT_EQ(&db.getClauses(), &mine);
        std::ostringstream out;
        db.printFormula(out);
        // Each literal is printed after a space, and every clause, the empty one included, ends in
        // " 0".
        EXPECT_EQ(out.str(), " 7 0\n 1 -2 0\n 3 0\n 0\n");
    }
    // The clauses went into the caller's list after its own {7} and outlive the database.
    EXPECT_EQ(mine, (Clauses{{7}, {1, -2}, {3}, {}}));

    VectorClauseDatabase own(configWith(false));
    own.addUnsat();
    // clearDatabase empties the clauses and the unsat flag; resetInternalUnsatState below clears
    // only the flag.
    own.clearDatabase();
    EXPECT_TRUE(own.getClauses().empty());
    EXPECT_FALSE(own.isSetToUnsat());
    own.addUnsat();
    own.resetInternalUnsatState();
    EXPECT_FALSE(own.isSetToUnsat());

    EXPECT_THROW(VectorClauseDatabase(configWith(false), nullptr), std::invalid_argument);
}

TEST(ClauseDatabaseTest, LastConstructedDatabaseSetsFormulaConfiguration) {
    auto cached = std::make_shared<PBConfigClass>();
    cached->use_formula_cache = true;
    auto dedup = configWith(true);
    VectorClauseDatabase first(cached);
    // FormulaClass::config is one static setting that each database constructor overwrites.
    EXPECT_EQ(FormulaClass::config, cached);
    VectorClauseDatabase second(dedup);
    EXPECT_EQ(FormulaClass::config, dedup);
    // Formulas follow the second configuration (cache off), whichever
    // database they go to.
    const auto x = FormulaClass::newLiteral(1), y = FormulaClass::newLiteral(2);
    // With the cache off, two equal ANDs get distinct data.
    EXPECT_NE(FormulaClass::newAND(x, y)->data, FormulaClass::newAND(x, y)->data);
    // Each database keeps following its own configuration.
    first.addClause({1, 1});
    second.addClause({1, 1});
    // The first database keeps {1, 1}; the second, with merging on, gives {1}.
    EXPECT_EQ(first.getClauses()[0], (std::vector<int>{1, 1}));
    EXPECT_EQ(second.getClauses()[0], (std::vector<int>{1}));
}
