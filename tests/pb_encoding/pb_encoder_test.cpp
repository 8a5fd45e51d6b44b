// PbEncoder end to end into a CnfFormula: the five operators checked
// semantically, the numbering of auxiliaries, and the argument errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include <korvanel/cnf_formula.hpp>

#include "pb_encoding/pb_encoder.hpp"
#include "support/pb_semantics.hpp"

namespace Korvanel {
// Keeps the test names readable (GoogleTest would print the raw bytes).
inline void PrintTo(PbConstraint::OP op, std::ostream* os) {
    // The names are indexed by the operator's numeric value, in the same order as the Values list
    // below.
    const char* const names[] = {"LT", "LTE", "GT", "GTE", "EQ"};
    *os << names[static_cast<int>(op)];
}
}  // namespace Korvanel

namespace {

using OP = Korvanel::PbConstraint::OP;

// A formula that reports a chosen largest variable and counts the calls.
class ProbeFormula : public Korvanel::CnfFormula {
public:
    // max_var reports a chosen number, whatever the clauses hold, and counts each call; the
    // counter is mutable because max_var is const.
    explicit ProbeFormula(uint64_t maxVar) : reported(maxVar) {}
    uint64_t max_var() const override {
        ++maxVarCalls;
        return reported;
    }
    uint64_t reported;
    mutable int maxVarCalls = 0;
};

// Copies each clause into pbsem's clause type so checkExact and the equality checks can read it.
pbsem::Clauses narrowed(const Korvanel::CnfFormula& formula) {
    pbsem::Clauses clauses;
    for (const auto& clause : formula.clauses()) clauses.emplace_back(clause.begin(), clause.end());
    return clauses;
}

// forEachClause hands over each clause as a pointer range from first up to, but not including,
// last.
pbsem::Clauses narrowed(const FlatClauses& flat) {
    pbsem::Clauses clauses;
    flat.forEachClause([&](const int32_t* first, const int32_t* last) { clauses.emplace_back(first, last); });
    return clauses;
}

// The reference comparison; the default branch serves EQ.
bool compare(int64_t sum, OP op, int64_t bound) {
    switch (op) {
        case OP::LT: return sum < bound;
        case OP::LTE: return sum <= bound;
        case OP::GT: return sum > bound;
        case OP::GTE: return sum >= bound;
        default: return sum == bound;
    }
}

class EncodeWeighted : public ::testing::TestWithParam<OP> {};

// Random sums of 0..7 terms over six variables, where a variable may repeat and a weight may be
// zero or negative, must mean exactly sum op bound.
TEST_P(EncodeWeighted, ClausesMeanTheComparison) {
    const OP op = GetParam();
    std::mt19937 rng(2024 + static_cast<int>(op));
    const int variables = 6;
    for (int round = 0; round < 120; ++round) {
        const int n = std::uniform_int_distribution<int>(0, 7)(rng);
        std::vector<int64_t> literals;
        std::vector<int32_t> weights;
        // spread is 1 plus the total absolute weight, so the bound can fall beyond every reachable
        // sum on either side.
        int64_t spread = 1;
        for (int i = 0; i < n; ++i) {
            const int v = std::uniform_int_distribution<int>(1, variables)(rng);
            literals.push_back(rng() % 2 ? v : -v);
            weights.push_back(std::uniform_int_distribution<int32_t>(-6, 9)(rng));
            spread += std::abs(weights.back());
        }
        const int32_t bound =
            static_cast<int32_t>(std::uniform_int_distribution<int64_t>(-spread, spread)(rng));
        ProbeFormula formula(variables);  // auxiliaries above every input
        PbEncoder().encode_weighted(literals, weights, bound, op, formula);
        // Handed over in the encoder's own list, the same clauses.
        ASSERT_EQ(narrowed(PbEncoder().encode_weighted_flat(literals, weights, bound, op, variables)),
                  narrowed(formula));
        // No literal may be zero.
        for (const auto& clause : formula.clauses())
            for (int64_t lit : clause) ASSERT_NE(lit, 0);
        const std::string failure =
            pbsem::checkExact(narrowed(formula), variables, [&](uint32_t a) {
                int64_t sum = 0;
                for (size_t i = 0; i < literals.size(); ++i)
                    if (pbsem::literalTrue(static_cast<int>(literals[i]), a)) sum += weights[i];
                return compare(sum, op, bound);
            });
        ASSERT_EQ(failure, "") << "round " << round << " bound " << bound;
    }
}

INSTANTIATE_TEST_SUITE_P(Operators, EncodeWeighted,
                         ::testing::Values(OP::LT, OP::LTE, OP::GT, OP::GTE, OP::EQ));

TEST(EncodeWeightedExamples, ExactlyOneOfTwo) {
    Korvanel::CnfFormula formula;
    // x1 + x2 = 1 gives the at-least-one clause followed by the at-most-one clause, with literals
    // listed highest first.
    PbEncoder().encode_weighted({1, 2}, {1, 1}, 1, OP::EQ, formula);
    EXPECT_EQ(formula.clauses(), (std::vector<Korvanel::Clause>{{2, 1}, {-2, -1}}));
}

TEST(EncodeWeightedExamples, EmptySums) {
    const struct {
        OP op;
        int32_t bound;
        size_t emptyClauses;
    } rows[] = {{OP::LTE, 0, 0}, {OP::LTE, 3, 0}, {OP::LT, 0, 1}, {OP::GTE, 1, 1}, {OP::EQ, 0, 0}};
    for (const auto& row : rows) {
        Korvanel::CnfFormula formula;
        PbEncoder().encode_weighted({}, {}, row.bound, row.op, formula);
        ASSERT_EQ(formula.clauses().size(), row.emptyClauses);
        for (const auto& clause : formula.clauses()) EXPECT_TRUE(clause.empty());
    }
}

TEST(EncodeWeightedExamples, BoundsAtTheEndsOfTheRangeDoNotWrap) {
    Korvanel::CnfFormula below;
    PbEncoder().encode_weighted({1, 2}, {1, 1}, std::numeric_limits<int32_t>::min(), OP::LT,
                                below);
    // sum <= -2^31 - 1: both literals false, then the empty clause.
    EXPECT_EQ(below.clauses(), (std::vector<Korvanel::Clause>{{-2}, {-1}, {}}));
    Korvanel::CnfFormula above;
    PbEncoder().encode_weighted({1, 2}, {1, 1}, std::numeric_limits<int32_t>::max(), OP::GT,
                                above);
    // sum >= 2^31 is out of reach, so both literals are forced true and the empty clause follows.
    EXPECT_EQ(above.clauses(), (std::vector<Korvanel::Clause>{{2}, {1}, {}}));
}

// Returns the smallest variable above the given threshold, or the int64 maximum when there is
// none.
int64_t smallestAuxiliary(const Korvanel::CnfFormula& formula, int64_t above) {
    int64_t smallest = std::numeric_limits<int64_t>::max();
    for (const auto& clause : formula.clauses())
        for (int64_t lit : clause)
            if (std::abs(lit) > above) smallest = std::min(smallest, std::abs(lit));
    return smallest;
}

TEST(EncodeWeightedExamples, AuxiliariesFollowTheLargestVariable) {
    ProbeFormula formula(10);
    // The input -12 lies above the reported 10, so auxiliaries start at 13; max_var is asked
    // exactly once.
    PbEncoder().encode_weighted({3, -12, 4, 5, 6}, {1, 1, 1, 1, 1}, 1, OP::LTE, formula);
    EXPECT_EQ(formula.maxVarCalls, 1);
    EXPECT_EQ(smallestAuxiliary(formula, 12), 13);
    ProbeFormula lower(10);
    // Here every input is at most 5, so auxiliaries follow the reported 10 and start at 11.
    PbEncoder().encode_weighted({3, -5, 1, 2, 4}, {1, 1, 1, 1, 1}, 1, OP::LTE, lower);
    EXPECT_EQ(smallestAuxiliary(lower, 10), 11);
    // Auxiliaries may lie anywhere below 2^31 - 1, also above 2^30.
    const int64_t high = (int64_t{1} << 30) + 5;
    ProbeFormula large(static_cast<uint64_t>(high));
    PbEncoder().encode_weighted({3, -5, 1, 2, 4}, {1, 1, 1, 1, 1}, 1, OP::LTE, large);
    EXPECT_EQ(smallestAuxiliary(large, high), high + 1);
    // A largest variable of 2^31 - 2 is accepted when no auxiliary is needed.
    ProbeFormula last((uint64_t{1} << 31) - 2);
    PbEncoder().encode_weighted({1, 2}, {1, 1}, 1, OP::LTE, last);  // needs no auxiliary
    EXPECT_EQ(last.clauses(), (std::vector<Korvanel::Clause>{{-2, -1}}));
}

// Returns the message of an Error, or "no error" when nothing throws; exceptions of other types
// pass through.
template <typename Error>
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(EncodeWeightedErrors, BadArgumentsAddNothing) {
    ProbeFormula formula(0);
    // Each call builds a closure that copies the vectors but shares formula, so maxVarCalls adds
    // up across the calls.
    auto encode = [&](std::vector<int64_t> literals, std::vector<int32_t> weights, OP op) {
        return [&formula, literals, weights, op] {
            PbEncoder().encode_weighted(literals, weights, 1, op, formula);
        };
    };
    EXPECT_EQ(errorOf<std::invalid_argument>(encode({1, 2}, {1}, OP::LTE)),
              "Literals and weights must have the same size");
    // The size check comes before max_var is asked.
    EXPECT_EQ(formula.maxVarCalls, 0);
    EXPECT_EQ(errorOf<std::invalid_argument>(encode({1, 2}, {1, 1}, static_cast<OP>(7))),
              "Invalid operator.");
    EXPECT_EQ(formula.maxVarCalls, 1);  // the operator is checked after max_var()
    // A zero literal, a literal of magnitude 2^30 or 2^40, and a reported largest variable of 2^31
    // - 1 or more must each throw.
    EXPECT_NE(errorOf<std::invalid_argument>(encode({1, 0, 2}, {1, 1, 1}, OP::LTE)), "no error");
    EXPECT_NE(errorOf<std::invalid_argument>(encode({1, -(int64_t{1} << 30)}, {1, 1}, OP::LTE)),
              "no error");
    EXPECT_NE(errorOf<std::invalid_argument>(encode({int64_t{1} << 40}, {1}, OP::LTE)),
              "no error");
    formula.reported = (uint64_t{1} << 31) - 1;
    EXPECT_NE(errorOf<std::invalid_argument>(encode({1, 2, 3}, {1, 1, 1}, OP::LTE)), "no error");
    formula.reported = std::numeric_limits<uint64_t>::max();
    EXPECT_NE(errorOf<std::invalid_argument>(encode({1, 2, 3}, {1, 1, 1}, OP::LTE)), "no error");
    // None of the rejected calls left a clause behind.
    EXPECT_TRUE(formula.clauses().empty());
}

}  // namespace
