#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pb_encoding/aux_var_manager.hpp"
#include "pb_encoding/clause_database.hpp"
#include "pb_encoding/pb_config_class.hpp"
#include "pb_encoding/pb_constraint.hpp"
#include "pb_encoding/pre_encoder.hpp"

namespace pbtest {

using Clauses = std::vector<std::vector<int>>;

// Sorted distinct variables of the constraint's literals and conditionals.
std::vector<int> inputVariables(const PBEnc::PBConstraint& c);
int maxVariable(const PBEnc::PBConstraint& c);

// Whether the constraint (with its conditionals) holds; value[v] is the
// value of variable v.
bool holds(const PBEnc::PBConstraint& c, const std::vector<bool>& value);

std::string describe(const PBEnc::PBConstraint& c);

// For every assignment of `inputs`: the clauses plus the unit clauses of the
// assignment (plus `alwaysTrue`) are satisfiable exactly when `expected`
// says so. Other variables are free.
::testing::AssertionResult satisfiableExactlyWhen(const Clauses& clauses, const std::vector<int>& inputs,
                                                  const std::function<bool(const std::vector<bool>&)>& expected,
                                                  const std::vector<int>& alwaysTrue = {});

// Encodes the constraint with `encode` into a fresh vector database (on
// `config`, default: a default configuration) whose conditional list holds
// one outer conditional, with auxiliaries from max variable + 2. Checks that
// the conditional list is restored and that the clauses are equivalent to
// the constraint over its variables.
using EncodeFn = std::function<void(const PBEnc::PBConstraint&, ClauseDatabase&, AuxVarManager&)>;
::testing::AssertionResult encodesExactly(const EncodeFn& encode, const PBEnc::PBConstraint& c,
                                          std::shared_ptr<PBConfigClass> config = nullptr);

// An EncodeFn that pre-encodes like the driver and hands what is left to an
// `Enc` built on the database's configuration.
template <typename Enc>
void preEncodeThen(const PBEnc::PBConstraint& c, ClauseDatabase& db, AuxVarManager& aux) {
    auto config = db.getConfig();
    PreEncoder pre(config, nullptr);
    const SimplePBConstraint s = pre.preEncodePBConstraint(c, db);
    if (s.getType() == DONTCARE) return;
    Enc encoder(config);
    encoder.encode(s, db, aux);
}

// What `fn` writes to standard output / standard error.
template <typename Fn>
std::string stdoutOf(Fn&& fn) {
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}
template <typename Fn>
std::string stderrOf(Fn&& fn) {
    ::testing::internal::CaptureStderr();
    fn();
    return ::testing::internal::GetCapturedStderr();
}

struct RandomShape {
    int maxLiterals = 8;      // 0..maxLiterals weighted literals
    int variables = 6;        // over variables 1..variables (repeats and opposites happen)
    int64_t maxWeight = 6;    // weights in [-maxWeight, maxWeight], zero included
    int maxConditionals = 2;  // 0..maxConditionals, over the variables after the literals'
    bool positiveOnly = false;
};

// A random constraint with a random comparator and bounds around its range.
PBEnc::PBConstraint randomConstraint(std::mt19937& rng, const RandomShape& shape = {});

}  // namespace pbtest
