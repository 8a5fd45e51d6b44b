// add_to_container with the full conversion as its transformer numbers the
// conversion's clauses without building them as nodes: the container and the
// pool must end exactly as when the conjunction is built and walked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <korvanel/cnf_formula.hpp>

#include "expression_kit.hpp"
#include "expressions/auxiliary_variables.hpp"
#include "expressions/clause_extraction.hpp"
#include "expressions/full_cnf.hpp"
#include "test_support.hpp"

namespace {

const BooleanExpression a = var("a"), b = var("b"), c = var("c"), x = var("x"), y = var("y");

// The clauses, the error text and the names of the ids of one feeding.
struct Fed {
    std::vector<Korvanel::Clause> clauses;
    std::string error;
    std::vector<std::string> names;
    int32_t next_id = 0;

    bool operator==(const Fed& other) const {
        return clauses == other.clauses && error == other.error && names == other.names && next_id == other.next_id;
    }
};

Fed feed(const BooleanExpression& e, const CnfTransformer& transformer, std::shared_ptr<DimacsVariablePool> pool) {
    Fed fed;
    Korvanel::CnfFormula formula;
    try {
        add_to_container(e, transformer, formula, pool);
    } catch (const std::exception& error) {
        fed.error = error.what();
    }
    fed.clauses = formula.clauses();
    for (int32_t id = 1; id < pool->next_id; ++id) fed.names.push_back(pool->name(id).value_or("-"));
    fed.next_id = pool->next_id;
    return fed;
}

// The expression built and walked, and the direct feeding, each with its
// own generator from t0 and its own copy of the pool.
std::pair<Fed, Fed> bothWays(const BooleanExpression& e, const DimacsVariablePool& pool = DimacsVariablePool()) {
    NamedAuxiliaries built;
    NewAuxFn generator = built.fn();
    const CnfTransformer walked = [generator](const BooleanExpression& v) { return modref(v, generator); };
    Fed expected = feed(e, walked, std::make_shared<DimacsVariablePool>(pool));
    Fed direct = feed(e, FullCnfTransformer{NamedAuxiliaries().fn()}, std::make_shared<DimacsVariablePool>(pool));
    return {expected, direct};
}

IntegerExpression weightedSum(const std::vector<BooleanExpression>& literals) {
    IntegerExpression sum = 0;
    int32_t weight = 1;
    for (const BooleanExpression& literal : literals) sum = Add(sum, Multiply(weight++, num(literal)));
    return sum;
}

}  // namespace

TEST(ExprFullCnfFeeding, SameClausesAndPoolAsTheConjunction) {
    const IntegerExpression sum = weightedSum({a, Not(b), c, x, Not(y)});
    const std::vector<BooleanExpression> cases{
        LessOrEqual(sum, 6),
        // Negated terms met negatively, where the expression cancels the double negation.
        GreaterOrEqual(sum, 6),
        LessThan(Add(num(a), num(b)), 1),
        Equal(sum, 7),
        // One clause, none, and an unsatisfiable bound.
        LessOrEqual(Add(num(a), num(b)), 1),
        LessOrEqual(sum, 100),
        LessOrEqual(sum, -1),
        // A coefficient beyond 32 bits forces its literal false.
        LessOrEqual(Add(Multiply(int32_t{1} << 30, Multiply(8, num(a))), num(b)), 1),
        // Comparisons under OR and AND, occurring with both polarities.
        Or(LessOrEqual(sum, 4), And(a, GreaterThan(sum, 2))),
        Or(And(LessOrEqual(sum, 3), b), And(Not(LessOrEqual(sum, 3)), c)),
        // A summand that is no literal, and implications.
        LessOrEqual(Add(num(And(a, Or(b, c))), Add(num(x), num(y))), 1),
        If(a, Iff(LessOrEqual(sum, 5), b)),
        And(Or(a, b), true),
        false,
    };
    for (const BooleanExpression& e : cases) {
        const auto [expected, direct] = bothWays(e);
        EXPECT_EQ(direct, expected) << text(e);
        EXPECT_EQ(expected.error, "") << text(e);
    }

    // A pool that already knows some names, and one whose seeded id cannot be negated.
    DimacsVariablePool known;
    known.assign("c", 4);
    known.assign("t2", 9);
    known.next_id = 10;
    for (const BooleanExpression& e : cases) {
        const auto [expected, direct] = bothWays(e, known);
        EXPECT_EQ(direct, expected) << text(e);
    }
    DimacsVariablePool low;
    low.assign("y", INT32_MIN);
    const auto [expected, direct] = bothWays(GreaterOrEqual(sum, 6), low);
    EXPECT_EQ(direct, expected);
    EXPECT_NE(expected.error.find("cannot be negated"), std::string::npos);
    EXPECT_FALSE(expected.clauses.empty());

    // A pool whose ids run out in the middle of an encoding: the same
    // clauses before the error, and the same names of its last ids.
    DimacsVariablePool tight;
    tight.next_id = INT32_MAX - 6;
    auto walkedPool = std::make_shared<DimacsVariablePool>(tight);
    auto directPool = std::make_shared<DimacsVariablePool>(tight);
    const BooleanExpression wide = LessOrEqual(weightedSum({a, Not(b), c, x, Not(y)}), 6);
    NamedAuxiliaries generator;
    const NewAuxFn fn = generator.fn();
    const Fed walked = feed(wide, [fn](const BooleanExpression& v) { return modref(v, fn); }, walkedPool);
    const Fed fed = feed(wide, FullCnfTransformer{NamedAuxiliaries().fn()}, directPool);
    EXPECT_EQ(fed, walked);
    EXPECT_NE(walked.error.find("no DIMACS id left"), std::string::npos);
    EXPECT_FALSE(walked.clauses.empty());
    for (int64_t id = INT32_MAX - 6; id <= INT32_MAX; ++id) {
        EXPECT_EQ(directPool->name(static_cast<int32_t>(id)), walkedPool->name(static_cast<int32_t>(id))) << id;
    }
}

TEST(ExprFullCnfFeeding, ErrorsLeaveTheContainerEmpty) {
    for (const BooleanExpression& e : {And(LessOrEqual(Add(num(a), num(b)), 1), Xor(a, b)),
                                       And(LessOrEqual(Add(num(a), num(b)), 1), LessOrEqual(Multiply(num(a), num(b)), 1))}) {
        const auto [expected, direct] = bothWays(e);
        EXPECT_EQ(direct, expected) << text(e);
        EXPECT_NE(expected.error, "");
        EXPECT_TRUE(expected.clauses.empty());
    }
}

TEST(ExprFullCnfFeeding, RandomExpressions) {
    expression_kit::GeneratorOptions options;
    options.xor_ = false;
    for (uint32_t seed = 0; seed < 400; ++seed) {
        expression_kit::RandomExpressions random(seed, options);
        const BooleanExpression e = random.boolean();
        const auto [expected, direct] = bothWays(e);
        ASSERT_EQ(direct, expected) << "seed " << seed << ": " << text(e);
    }
}

namespace {

// With defaultNewAux the direct feeding draws only numbers; run from the
// same counter, both ways give the same names, also where they pass 2^63
// (beyond which the pool keeps names as text), and where a user's name lies
// among them (which neither takes).
int defaultGeneratorBothWays() {
    const BooleanExpression e =
        And(GreaterOrEqual(weightedSum({a, Not(b), c, x, Not(y)}), 6), Or(LessOrEqual(Add(num(a), num(c)), 1), y));
    const CnfTransformer walked = [](const BooleanExpression& v) { return modref(v, defaultNewAux); };
    bool ok = true;
    for (const uint64_t start : {uint64_t{40}, (uint64_t{1} << 63) - 3, uint64_t{60}}) {
        const bool userName = start == 60;
        const auto restart = [&] {
            expressions_detail::setNextAuxiliaryNumber(start);
            if (userName) noteVariableName("aux_62");
        };
        restart();
        const Fed expected = feed(e, walked, std::make_shared<DimacsVariablePool>());
        const uint64_t after = nextAuxiliaryNumber();
        restart();
        const Fed direct = feed(e, FullCnfTransformer{defaultNewAux}, std::make_shared<DimacsVariablePool>());
        // More than three auxiliaries: the second start crosses 2^63.
        ok = ok && direct == expected && expected.error.empty() && nextAuxiliaryNumber() == after &&
             after > start + 3;
        const auto named = [&](const char* name) {
            return std::find(expected.names.begin(), expected.names.end(), name) != expected.names.end();
        };
        if (userName) ok = ok && named("aux_61") && !named("aux_62") && named("aux_63");
    }
    return ok ? 0 : 1;
}

}  // namespace

TEST(ExprFullCnfFeedingDeathTest, DefaultGeneratorGivesTheSameNames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(defaultGeneratorBothWays()), ::testing::ExitedWithCode(0), "");
}
