#pragma once

// Test kit: random expressions over a few variables and brute-force checks.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <korvanel/clause.hpp>

#include "expressions/expression.hpp"

namespace expression_kit {

using Assignment = std::map<std::string, bool>;

struct GeneratorOptions {
    int variables = 5;          // named x0, x1, ...
    int max_depth = 4;          // of Boolean connectives
    bool xor_ = true;           // XOR nodes
    bool implications = true;   // IF and IFF nodes
    bool comparisons = true;    // comparisons of small sums
    bool constants = true;      // true/false leaves and constant summands
    bool negative_constants = true;
    bool boolean_summands = true;  // non-literal Boolean terms inside sums
};

class RandomExpressions {
public:
    RandomExpressions(uint32_t seed, GeneratorOptions options);

    BooleanExpression boolean();
    // A small linear sum: variables (or negated variables) times small
    // coefficients, written with Add, Multiply and Minus, plus constants.
    IntegerExpression sum();

    const std::vector<std::string>& names() const { return names_; }

private:
    BooleanExpression boolean(int depth);
    BooleanExpression variable();
    int32_t smallConstant();

    GeneratorOptions options_;
    int summand_nesting_ = 0;
    std::mt19937 random_;
    std::vector<std::string> names_;
};

std::vector<std::string> variableNames(int count);

// Every assignment of the names, in binary counting order.
std::vector<Assignment> allAssignments(const std::vector<std::string>& names);

// Whether evaluate agrees on both expressions under every assignment.
bool sameTruthTable(const BooleanExpression& a, const BooleanExpression& b,
                    const std::vector<std::string>& names);

// Satisfiability of clauses plus unit assumptions (checked with CaDiCaL).
bool satisfiable(const std::vector<Korvanel::Clause>& clauses, const std::vector<int64_t>& assumptions);

// Whether a CNF expression, with every variable not in `names` free, is
// satisfiable under exactly the assignments that make `original` true.
// Returns an empty string on agreement, else a description of the first mismatch.
std::string cnfAgreesWithEvaluate(const BooleanExpression& original, const BooleanExpression& cnf,
                                  const std::vector<std::string>& names);

}  // namespace expression_kit
