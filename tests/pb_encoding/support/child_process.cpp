/*
 * Runs a check function in a child process through a gtest death test, where the death test style
 * decides whether the child re-executes the test or is a fork. Checks collects failures, printing
 * each one to stderr.
 */
#include "support/child_process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace pbtest {

void Checks::expect(bool condition, const char* what) {
    if (!condition) {
        std::cerr << "failed: " << what << std::endl;
        ok = false;
    }
}

void expectInChild(const std::function<bool()>& checks, bool fresh) {
    const std::string previous = testing::GTEST_FLAG(death_test_style);
    testing::GTEST_FLAG(death_test_style) = fresh ? "threadsafe" : "fast";
    // The child exits with code 0 only when checks returns true, so any false result fails the
    // expectation. The style flag is restored afterwards, so later death tests keep their own
    // style.
    EXPECT_EXIT(std::exit(checks() ? 0 : 1), testing::ExitedWithCode(0), "");
    testing::GTEST_FLAG(death_test_style) = previous;
}

}  // namespace pbtest
