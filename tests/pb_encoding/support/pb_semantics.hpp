#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pb_encoding/pb_constraint.hpp"

// Brute-force semantic checks of encodings over a handful of input variables.
namespace pbsem {

using Clauses = std::vector<std::vector<int>>;

// True when the clauses have a model in which every assumed literal is true.
bool satisfiable(const Clauses& clauses, const std::vector<int>& assumptions);

// Value of a literal under an assignment of variables 1..32 (bit v-1 = variable v).
bool literalTrue(int lit, uint32_t assignment);

// Whether the constraint (with its conditionals as premise) holds.
bool holds(const PBEnc::PBConstraint& constraint, uint32_t assignment);

// For every assignment of variables 1..inputs, the clauses (auxiliaries free)
// must be satisfiable exactly when `expected` holds. Returns "" or a report.
std::string checkExact(const Clauses& clauses, int inputs,
                       const std::function<bool(uint32_t)>& expected);

// A random constraint over variables 1..variables with up to maxTerms terms:
// repeated and opposite literals, zero and negative weights, any comparator.
PBEnc::PBConstraint randomConstraint(std::mt19937& rng, int variables, int maxTerms);

// Terms with all weights 1 over distinct variables 1..n (at-most-k shapes).
std::vector<PBEnc::WeightedLit> unitTerms(int n);

std::string describe(const PBEnc::PBConstraint& constraint);

}  // namespace pbsem
