// Adder, BDD, binary merge and cardinality encoders: the exact clauses and
// estimates of small cases.
#include <gtest/gtest.h>

#include <memory>

#include "pb_encoding/adder_encoding.hpp"
#include "pb_encoding/bdd_encoder.hpp"
#include "pb_encoding/binary_merge.hpp"
#include "pb_encoding/card_encoding.hpp"
#include "pb_encoding/sorting.hpp"
#include "pb_encoding/vector_clause_database.hpp"
#include "support/child_process.hpp"
#include "support/pb_semantics.hpp"

namespace {

using Clauses = std::vector<std::vector<int>>;
using PBEnc::WeightedLit;

SimplePBConstraint leqOf(std::vector<WeightedLit> terms, int64_t leq, PBTYPE type = PBTYPE::PB) {
    int64_t sum = 0, max = 0;
    for (const auto& t : terms) {
        sum += t.weight;
        max = std::max(max, t.weight);
    }
    return SimplePBConstraint(sum, max, type, terms, PBEnc::LEQ, leq);
}

SimplePBConstraint bothOf(std::vector<WeightedLit> terms, int64_t leq, int64_t geq,
                          PBTYPE type = PBTYPE::PB) {
    int64_t sum = 0, max = 0;
    for (const auto& t : terms) {
        sum += t.weight;
        max = std::max(max, t.weight);
    }
    return SimplePBConstraint(sum, max, type, terms, PBEnc::BOTH, leq, geq);
}

struct Scratch {
    std::shared_ptr<PBConfigClass> config = std::make_shared<PBConfigClass>();
    Clauses clauses;
    VectorClauseDatabase db{config, &clauses};
    AuxVarManager aux{100};
};

TEST(AdderEncoding, ExamplesOfTheComparison) {
    {
        Scratch run;
        AdderEncoding adder(run.config);
        adder.encode(leqOf({{1, 1}, {2, 1}, {3, 1}}, 1), run.db, run.aux);
        // one full adder (8 + 6 + 6 clauses), then the carry is forbidden
        ASSERT_EQ(run.clauses.size(), 21u);
        EXPECT_EQ(run.clauses.back(), std::vector<int>{-101});
    }
    {
        Scratch run;
        AdderEncoding adder(run.config);
        adder.encode(leqOf({{1, 2}, {2, 1}}, 2), run.db, run.aux);
        EXPECT_EQ(run.clauses, (Clauses{{-1, -2}}));
    }
    {
        Scratch run;
        AdderEncoding adder(run.config);
        adder.encode(bothOf({{1, 2}, {2, 1}}, 2, 2), run.db, run.aux);
        EXPECT_EQ(run.clauses, (Clauses{{-2}, {1}}));
    }
    {
        Scratch run;
        AdderEncoding adder(run.config);
        adder.encode(bothOf({{1, 2}, {2, 1}}, 2, 1), run.db, run.aux);
        EXPECT_EQ(run.clauses, (Clauses{{100}, {-1, -2}, {1, 2}}));
    }
    {
        Scratch run;
        AdderEncoding adder(run.config);
        adder.encode(bothOf({{1, 2}, {2, 2}}, 4, 2), run.db, run.aux);
        EXPECT_EQ(adder.getSumBits(), (std::vector<int>{-102, 100, 101}));
        EXPECT_EQ(adder.encodingValue(leqOf({{1, 1}}, 1)), 999999);
    }
}

TEST(BddEncoder, ExamplesOfTheDiagram) {
    {
        Scratch run;
        BDD_Encoder bdd(run.config);
        bdd.encode(leqOf({{1, 1}, {2, 1}}, 1), run.db, run.aux);
        EXPECT_EQ(run.clauses, (Clauses{{100}, {-2, -1, -101}, {101}}));
    }
    {
        Scratch run;
        BDD_Encoder bdd(run.config);
        auto always = leqOf({{1, 1}, {2, 1}}, 5);
        always.addConditional(9);
        bdd.encode(always, run.db, run.aux);
        EXPECT_EQ(run.clauses, (Clauses{{100}, {100, -9}}));
    }
    {
        Scratch run;
        BDD_Encoder bdd(run.config);
        bdd.encode(bothOf({{1, 1}, {2, 1}}, 1, 1), run.db, run.aux);
        EXPECT_EQ(run.clauses, (Clauses{{100}, {-101, 2}, {-102, -1, -2}, {-102, 1, 101},
                                        {-102, -2, 101}, {102}}));
    }
}

TEST(BddEncoder, BudgetIsCheckedBeforeEachStep) {
    auto config = std::make_shared<PBConfigClass>();
    config->max_clauses_per_constraint = 0;
    BDD_Encoder bdd(config);
    EXPECT_EQ(bdd.encodingValue(leqOf({{1, 1}, {2, 1}}, 1)), 3);
    EXPECT_EQ(bdd.encodingValue(leqOf({{1, 1}, {2, 1}, {3, 1}}, 1)), -1);
    EXPECT_TRUE(bdd.wasToBig());
}

// The construction called on its own after a finished encoding builds the
// diagram of that encoding's literals again.
TEST(BddEncoder, ConstructionAfterAnEncodingBuildsTheDiagramAgain) {
    Scratch first;
    BDD_Encoder bdd(first.config);
    const auto c = leqOf({{1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}}, 4);
    bdd.encode(c, first.db, first.aux);
    Clauses again;
    VectorClauseDatabase db(first.config, &again);
    AuxVarManager aux(101);  // the encoding's variables after its true literal
    bdd.iterativeEncoding(c, db, aux, true, 0);
    ASSERT_GT(first.clauses.size(), 3u);
    EXPECT_EQ(again, Clauses(first.clauses.begin() + 1, first.clauses.end()));
}

// Below a bound the capped estimate is the exact one; at or above it, the
// trial may stop early and reports a value outside [0, bound).
TEST(BddEncoder, EstimateBelowABoundIsExactOnlyBelowIt) {
    auto config = std::make_shared<PBConfigClass>();
    BDD_Encoder bdd(config);
    const auto c = leqOf({{1, 5}, {2, 4}, {3, 3}, {4, 3}, {5, 2}, {6, 1}, {7, 1}}, 9);
    const int64_t exact = bdd.encodingValue(c);
    ASSERT_GT(exact, 3);
    for (int64_t bound : {exact + 1, exact + 100, int64_t{1} << 62})
        EXPECT_EQ(bdd.encodingValueBelow(c, bound), exact) << bound;
    for (int64_t bound : {exact, exact - 1, int64_t{3}, int64_t{0}}) {
        const int64_t capped = bdd.encodingValueBelow(c, bound);
        EXPECT_TRUE(capped < 0 || capped >= bound) << bound << ": " << capped;
    }
    // Over the configured budget the capped estimate declines as well.
    config->max_clauses_per_constraint = 0;
    EXPECT_EQ(bdd.encodingValueBelow(c, exact + 1), -1);
}

// The trial of an at-most-k over small variables is counted without building
// the diagram; over variables beyond the trial's scratch variables it is
// built. Both give the same count, and run out of the same budgets.
TEST(BddEncoder, AtMostKTrialCountsAsTheBuiltDiagram) {
    auto config = std::make_shared<PBConfigClass>();
    BDD_Encoder bdd(config);
    auto atMost = [](int n, int64_t k, int first) {
        std::vector<WeightedLit> terms;
        for (int v = 0; v < n; ++v) terms.emplace_back(v % 3 ? first + v : -(first + v), 1);
        return leqOf(terms, k, PBTYPE::AMK);
    };
    for (int n = 3; n <= 24; ++n) {
        for (int64_t k = 1; k <= n - 2; ++k) {
            const auto counted = atMost(n, k, 1);
            const auto built = atMost(n, k, 2000001);
            config->max_clauses_per_constraint = 1000000;
            const int64_t value = bdd.encodingValue(counted);
            ASSERT_EQ(value, bdd.encodingValue(built)) << n << " " << k;
            Scratch run;
            bdd.encode(counted, run.db, run.aux);
            ASSERT_EQ(value, static_cast<int64_t>(run.clauses.size())) << n << " " << k;
            for (int64_t bound : {value - 1, value, value + 1, int64_t{2}, int64_t{5}})
                ASSERT_EQ(bdd.encodingValueBelow(counted, bound), bdd.encodingValueBelow(built, bound))
                    << n << " " << k << " below " << bound;
            for (int64_t budget : {value - 5, value - 4, value - 3, int64_t{0}}) {
                config->max_clauses_per_constraint = budget;
                ASSERT_EQ(bdd.encodingValue(counted), bdd.encodingValue(built))
                    << n << " " << k << " budget " << budget;
            }
        }
    }
}

TEST(BinaryMerge, Estimates) {
    auto config = std::make_shared<PBConfigClass>();
    BinaryMerge merge(config);
    EXPECT_EQ(merge.encodingValue(leqOf({{1, 1}, {2, 2}, {3, 3}}, 4)), 24);
    EXPECT_EQ(merge.encodingValue(bothOf({{1, 1}, {2, 2}, {3, 3}}, 4, 2)), -1);
}

// Which sorters and mergers are built depends on the process-wide cost
// tables, so the exact clauses are checked in a fresh process.
TEST(BinaryMerge, ExactClausesOfSmallConstraints) {
    pbtest::expectInChild(
        [] {
            pbtest::Checks check;
            {
                // x1 + 2 x2 <= 2: tare 1, t = 100; level 0 sorts [t, x1] (no
                // bound clause), its second output is carried and merged with
                // [x2] at level 1, whose second output is forbidden.
                Scratch run;
                BinaryMerge merge(run.config);
                merge.encode(leqOf({{1, 1}, {2, 2}}, 2), run.db, run.aux);
                check.expect(run.clauses == Clauses{{100}, {-100, 101}, {-1, 101}, {-100, -1, 102},
                                                    {-2, 103}, {-102, 103}, {-2, -102, 104}, {-104}},
                             "x1 + 2 x2 <= 2");
            }
            {
                // Weights 1, 2, 3 with the split variant: only x3 (weight 3) is
                // split on (x2 >= the rest's bound gets its guarded clause),
                // then the whole constraint is encoded unguarded.
                Scratch run;
                run.config->binary_merge_split_literal = true;
                BinaryMerge merge(run.config);
                merge.encode(leqOf({{1, 1}, {2, 2}, {3, 3}}, 4), run.db, run.aux);
                check.expect(run.clauses.size() == 19, "clause count");
                check.expect(Clauses(run.clauses.begin(), run.clauses.begin() + 3) ==
                                 Clauses{{100}, {-3, -2}, {101}},
                             "guarded part, then the whole constraint");
                check.expect(run.clauses.back() == std::vector<int>{-109}, "last bound clause");
            }
            return check.ok;
        },
        true);
}

TEST(BinaryMerge, SplitOnAHeavyLiteralGivesBinaryClauses) {
    Scratch run;
    run.config->binary_merge_split_literal = true;
    BinaryMerge merge(run.config);
    merge.encode(leqOf({{1, 3}, {2, 1}, {3, 1}, {4, 2}}, 3), run.db, run.aux);
    ASSERT_GE(run.clauses.size(), 4u);
    EXPECT_EQ((Clauses(run.clauses.begin(), run.clauses.begin() + 4)),
              (Clauses{{-1, -4}, {-1, -2}, {-1, -3}, {100}}));
}

// The cardinality encoder's clauses: a sorter as built by Sorting::sort on
// the same variables, then the bound units (conditionals on the units only).
void expectCard(const SimplePBConstraint& c, int outputs, bool negated,
                PBEnc::Sorting::ImplicationDirection direction, const Clauses& units) {
    Scratch reference;
    std::vector<int> input, out;
    for (const auto& wl : c.getWeightedLiterals()) input.push_back(negated ? -wl.lit : wl.lit);
    PBEnc::Sorting::sort(outputs, input, reference.db, reference.aux, out, direction);
    Clauses expected = reference.clauses;
    for (const auto& unit : units) {
        const int index = unit[0] > 0 ? unit[0] - 1 : -unit[0] - 1;
        std::vector<int> clause{unit[0] > 0 ? out[static_cast<size_t>(index)]
                                            : -out[static_cast<size_t>(index)]};
        for (int cond : c.getConditionals()) clause.push_back(-cond);
        expected.push_back(clause);
    }
    Scratch run;
    CardEncoding card(run.config);
    card.encode(c, run.db, run.aux);
    EXPECT_EQ(run.clauses, expected);
    EXPECT_TRUE(run.db.getConditionals().empty());
}

TEST(CardEncoding, SorterForms) {
    // Units name sorter outputs by 1-based index; negative forbids the output.
    expectCard(leqOf(pbsem::unitTerms(6), 2, PBTYPE::AMK), 3, false, PBEnc::Sorting::FORWARD,
               {{-3}});
    expectCard(leqOf(pbsem::unitTerms(5), 3, PBTYPE::AMK), 2, true, PBEnc::Sorting::BACKWARD,
               {{1}, {2}});
    expectCard(leqOf(pbsem::unitTerms(4), 2, PBTYPE::AMK), 3, false, PBEnc::Sorting::FORWARD,
               {{-3}});
    auto both = bothOf(pbsem::unitTerms(5), 3, 2, PBTYPE::AMK);
    both.addConditional(7);
    both.addConditional(-8);
    expectCard(both, 4, false, PBEnc::Sorting::BOTH_WAYS, {{-4}, {1}, {2}});
}

TEST(CardEncoding, EstimateCountsUnderTheBudgetOnly) {
    auto config = std::make_shared<PBConfigClass>();
    CardEncoding card(config);
    // The estimate is the count of the encoding, in every sorter form.
    for (int n : {5, 8, 40, 130})
        for (int64_t k : {int64_t{2}, int64_t{n / 2}, int64_t{n / 2 + 1}, int64_t{n - 2}})
            for (bool both : {false, true}) {
                auto c = both ? bothOf(pbsem::unitTerms(n), k, k / 2, PBTYPE::AMK)
                              : leqOf(pbsem::unitTerms(n), k, PBTYPE::AMK);
                c.addConditional(n + 1);
                const int64_t estimate = card.encodingValue(c);
                Scratch run;
                card.encode(c, run.db, run.aux);
                EXPECT_EQ(estimate, static_cast<int64_t>(run.clauses.size())) << n << " " << k << " " << both;
            }
    const auto c = leqOf(pbsem::unitTerms(8), 3, PBTYPE::AMK);
    config->max_clauses_per_constraint = 71;
    EXPECT_EQ(card.encodingValue(c), 72);
}

}  // namespace
