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
            // A name the pool learns moves the counter past it, for every generator.
            pool.get_variable("aux_3");
            ok = ok && pool.new_aux()->name == "aux_4";
            ok = ok && pool.next_id == 2 && pool.aux_counter == 2;
            DimacsVariablePool other;
            other.assign("aux_6", 1);
            ok = ok && other.new_aux()->name == "aux_7";
            ok = ok && defaultNewAux()->name == "aux_8";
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

// A user's Bool named like a later auxiliary moves the counter past it; the
// names the counter can never give out move nothing.
int userNamesAheadOfTheCounter() {
    bool ok = defaultNewAux()->name == "aux_0";
    Bool::create("aux_18446744073709551615");
    Bool::create("aux_99999999999999999999");
    Bool::create("aux_01");
    ok = ok && defaultNewAux()->name == "aux_1";
    Bool::create("aux_3");
    DimacsVariablePool pool;
    ok = ok && pool.new_aux()->name == "aux_4" && defaultNewAux()->name == "aux_5";
    return ok ? 0 : 1;
}

}  // namespace

TEST(ExprAuxiliaryNamesDeathTest, UserNamesAheadOfTheCounterAreSkipped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(userNamesAheadOfTheCounter()), ::testing::ExitedWithCode(0), "");
}

namespace {

// A block of numbers drawn at once is consecutive, follows the single draws
// and the names users made, and is refused whole when too few are left.
int numbersDrawnInBlocks() {
    bool ok = nextAuxiliaryNumbers(3) == 0 && nextAuxiliaryNumber() == 3;
    Bool::create("aux_10");
    ok = ok && nextAuxiliaryNumbers(5) == 11 && defaultNewAux()->name == "aux_16";
    expressions_detail::setNextAuxiliaryNumber(UINT64_MAX - 4);
    bool refused = false;
    try {
        nextAuxiliaryNumbers(5);
    } catch (const std::runtime_error&) {
        refused = true;
    }
    // The refusal drew nothing: the last four numbers below the maximum remain.
    ok = ok && refused && nextAuxiliaryNumbers(4) == UINT64_MAX - 4;
    return ok ? 0 : 1;
}

}  // namespace

TEST(ExprAuxiliaryNamesDeathTest, NumbersDrawnInBlocks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(numbersDrawnInBlocks()), ::testing::ExitedWithCode(0), "");
}
