#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/full_cnf.hpp"
#include "expressions/nodes.hpp"
#include "expressions/weighted_clauses.hpp"
#include "weighted_recorder.hpp"

// The counter is process-wide: checked in a fresh process.
TEST(ExprAuxiliaryNamesDeathTest, OneCounterForDefaultGeneratorAndPools) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = defaultNewAux()->name == "aux_0";
            DimacsVariablePool pool;
            ok = ok && pool.new_aux()->name == "aux_1";
            // A name the pool learns is skipped, by every generator.
            pool.get_variable("aux_3");
            ok = ok && pool.new_aux()->name == "aux_2";
            ok = ok && pool.next_id == 2 && pool.aux_counter == 2;
            DimacsVariablePool other;
            other.assign("aux_6", 1);
            ok = ok && other.new_aux()->name == "aux_4";
            ok = ok && defaultNewAux()->name == "aux_5" && defaultNewAux()->name == "aux_7";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// A Tseitin auxiliary of the default to_cnf and a reified objective term
// meet in one pool: they must stay two variables, or the optimum is wrong.
int defaultToCnfWithPoolAuxiliaries() {
    const BooleanExpression a = Bool::create("a"), b = Bool::create("b");
    const BooleanExpression x = Bool::create("x"), y = Bool::create("y");
    auto pool = std::make_shared<DimacsVariablePool>();
    WeightedRecorder recorder;
    const CnfTransformer toCnf = [](const BooleanExpression& e) { return modref(e, defaultNewAux); };
    // Hard: (a & b) | (x & y), which needs one Tseitin auxiliary; objective 2 * (a & x), reified.
    const int64_t constant = add_to_weighted_container(Multiply(2, IntegerExpression{And(a, x)}),
                                                       Or(And(a, b), And(x, y)), toCnf, recorder, pool);
    bool ok = pool->find("aux_0") && pool->find("aux_1");
    const auto best = recorder.forEachFeasible(pool->next_id - 1, constant,
                                               [](const std::function<bool(int64_t)>&, int64_t) {});
    ok = ok && best == 2;
    return ok ? 0 : 1;
}

}  // namespace

TEST(ExprAuxiliaryNamesDeathTest, DefaultToCnfAndPoolAuxiliariesStayApart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(defaultToCnfWithPoolAuxiliaries()), ::testing::ExitedWithCode(0), "");
}

namespace {

template <typename F>
bool throwsRuntimeError(F f) {
    try {
        f();
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}

int exhaustedCounters() {
    DimacsVariablePool full;
    full.aux_counter = INT32_MAX;
    bool ok = throwsRuntimeError([&] { full.new_aux(); }) && full.aux_counter == INT32_MAX;
    // The refusal drew no number.
    ok = ok && defaultNewAux()->name == "aux_0";
    expressions_detail::setNextAuxiliaryNumber(UINT64_MAX - 1);
    ok = ok && defaultNewAux()->name == "aux_18446744073709551614";
    ok = ok && throwsRuntimeError(defaultNewAux);
    DimacsVariablePool pool;
    ok = ok && throwsRuntimeError([&] { pool.new_aux(); }) && pool.aux_counter == 0 && pool.empty();
    return ok ? 0 : 1;
}

}  // namespace

TEST(ExprAuxiliaryNamesDeathTest, ExhaustedCountersAreErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(exhaustedCounters()), ::testing::ExitedWithCode(0), "");
}

namespace {

// A user's Bool named like a later auxiliary is skipped when the counter
// gets there, and only that number: a name near the end of the counter uses
// up nothing. Names the counter can never give out change nothing.
int userNamesAheadOfTheCounter() {
    bool ok = defaultNewAux()->name == "aux_0";
    Bool::create("aux_18446744073709551615");
    Bool::create("aux_99999999999999999999");
    Bool::create("aux_01");
    Bool::create("aux_18446744073709551614");
    Bool::create("aux_18446744073709551613");
    ok = ok && defaultNewAux()->name == "aux_1";
    // Runs of taken numbers, made in any order, are passed over whole.
    for (const char* name : {"aux_3", "aux_6", "aux_4", "aux_8", "aux_7", "aux_4"}) Bool::create(name);
    DimacsVariablePool pool;
    ok = ok && pool.new_aux()->name == "aux_2" && defaultNewAux()->name == "aux_5" &&
         defaultNewAux()->name == "aux_9" && pool.new_aux()->name == "aux_10";
    // The last numbers before the maximum: the two taken ones are skipped.
    expressions_detail::setNextAuxiliaryNumber(UINT64_MAX - 4);
    ok = ok && defaultNewAux()->name == "aux_18446744073709551611" &&
         defaultNewAux()->name == "aux_18446744073709551612" && throwsRuntimeError(defaultNewAux);
    return ok ? 0 : 1;
}

}  // namespace

TEST(ExprAuxiliaryNamesDeathTest, UserNamesAheadOfTheCounterAreSkipped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(userNamesAheadOfTheCounter()), ::testing::ExitedWithCode(0), "");
}

namespace {

// A block of numbers drawn at once is consecutive and follows the single
// draws; a block that would hold a user's name is not drawn, and one is
// refused whole when too few numbers are left.
int numbersDrawnInBlocks() {
    bool ok = nextAuxiliaryBlock(3) == uint64_t{0} && nextAuxiliaryNumber() == 3;
    Bool::create("aux_10");
    ok = ok && nextAuxiliaryBlock(5) == uint64_t{4} && defaultNewAux()->name == "aux_9";
    ok = ok && nextAuxiliaryBlock(1) == uint64_t{11};
    Bool::create("aux_14");
    ok = ok && !nextAuxiliaryBlock(3) && nextAuxiliaryBlock(2) == uint64_t{12} && nextAuxiliaryNumber() == 15;
    expressions_detail::setNextAuxiliaryNumber(UINT64_MAX - 4);
    ok = ok && throwsRuntimeError([] { nextAuxiliaryBlock(5); });
    // The refusal drew nothing: the last four numbers below the maximum remain.
    ok = ok && nextAuxiliaryBlock(4) == UINT64_MAX - 4;
    return ok ? 0 : 1;
}

}  // namespace

TEST(ExprAuxiliaryNamesDeathTest, NumbersDrawnInBlocks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(numbersDrawnInBlocks()), ::testing::ExitedWithCode(0), "");
}
