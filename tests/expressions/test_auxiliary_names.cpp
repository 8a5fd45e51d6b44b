#include <gtest/gtest.h>

#include <cstdlib>

#include "expressions/auxiliary_variables.hpp"
#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/nodes.hpp"

// The counter is process-wide: checked in a fresh process.
TEST(ExprAuxiliaryNamesDeathTest, OneCounterForDefaultGeneratorAndPools) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = defaultNewAux()->name == "aux_0";
            DimacsVariablePool pool;
            pool.get_variable("aux_2");
            ok = ok && pool.new_aux()->name == "aux_1";
            // aux_2 is known to the pool: skipped.
            ok = ok && pool.new_aux()->name == "aux_3";
            ok = ok && pool.next_id == 2 && pool.aux_counter == 2;
            DimacsVariablePool other;
            ok = ok && other.new_aux()->name == "aux_4";
            ok = ok && defaultNewAux()->name == "aux_5";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
