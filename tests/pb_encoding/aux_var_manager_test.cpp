/*
 * Exercises AuxVarManager's handout order. Fresh variables count up from the start value, and
 * freed ones are served before fresh ones. The largest fresh one handed out is tracked, staying 0
 * until any is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "pb_encoding/aux_var_manager.hpp"

TEST(AuxVarManagerTest, HandsOutFreshThenFreedVariables) {
    AuxVarManager aux(10);
    EXPECT_EQ(aux.getVariable(), 10);
    EXPECT_EQ(aux.getVariable(), 11);
    EXPECT_EQ(aux.getVariable(), 12);
    EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 12);
    aux.freeVariable(11);
    // Freeing the same variable twice still serves it once: the call after 11 yields fresh 13.
    aux.freeVariable(11);
    EXPECT_EQ(aux.getVariable(), 11);
    EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 12);
    EXPECT_EQ(aux.getVariable(), 13);

    AuxVarManager unused(1);
    EXPECT_EQ(unused.getBiggestReturnedAuxVar(), 0);
}

TEST(AuxVarManagerTest, RangesResetAndRecording) {
    AuxVarManager aux(30);
    // Ranges are inclusive: (5, 4) frees nothing, and (3, 3) frees only 3.
    aux.freeVariables(5, 4);
    EXPECT_EQ(aux.getVariable(), 30);
    aux.freeVariables(3, 3);
    EXPECT_EQ(aux.getVariable(), 3);

    aux.freeVariable(15);
    aux.freeVariable(25);
    // Resetting to 20 keeps freed 15 but drops freed 25, which lies at or above the new start.
    aux.resetAuxVarsTo(20);
    EXPECT_EQ(aux.getVariable(), 15);
    EXPECT_EQ(aux.getVariable(), 20);
    EXPECT_EQ(aux.getVariable(), 21);

    std::vector<int> seen{99};
    aux.freeVariable(7);
    aux.startRememberReturnedVariables(&seen);
    EXPECT_EQ(aux.getVariable(), 7);
    EXPECT_EQ(aux.getVariable(), 22);
    aux.stopRememerReturnedVariables();
    aux.getVariable();
    EXPECT_EQ(seen, (std::vector<int>{99, 7, 22}));

    // Abandoning a trial: the remembered variables come back first.
    aux.freeVariables(seen);
    // Sorted because the order in which freed variables return is not asserted; 23 went out
    // unrecorded, so fresh handout resumes at 24.
    std::vector<int> reused{aux.getVariable(), aux.getVariable(), aux.getVariable()};
    std::sort(reused.begin(), reused.end());
    EXPECT_EQ(reused, (std::vector<int>{7, 22, 99}));
    EXPECT_EQ(aux.getVariable(), 24);
}

TEST(AuxVarManagerTest, RefusesVariablesBeyondThirtyOneBits) {
    const int top = std::numeric_limits<int>::max();
    AuxVarManager aux(top - 1);
    EXPECT_EQ(aux.getVariable(), top - 1);
    EXPECT_EQ(aux.getVariable(), top);
    EXPECT_EQ(aux.getBiggestReturnedAuxVar(), top);
    EXPECT_THROW(aux.getVariable(), std::runtime_error);
    aux.freeVariable(5);
    EXPECT_EQ(aux.getVariable(), 5);
}
