/*
 * Builds test formulas as lists of Korvanel clauses and checks models against them. Pigeonhole and
 * Random3Cnf create the formulas, MaxVar finds the highest variable in a formula, WriteDimacs
 * writes a formula in DIMACS CNF form, and Satisfies checks a model. Variables are numbered from
 * 1, and a negative literal stands for a negated variable.
 */
#pragma once

// Formula generators for tests and examples.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "korvanel/clause.hpp"

namespace korvanel_test {

// Pigeons into pigeons - 1 holes: unsatisfiable, and hard for resolution.
inline std::vector<Korvanel::Clause> Pigeonhole(int pigeons) {
    const int holes = pigeons - 1;
    // Pigeon p in hole h gets its own variable; for example, with 3 pigeons and 2 holes, pigeon 1
    // in hole 0 is variable 3.
    const auto var = [&](int p, int h) { return static_cast<int64_t>(p * holes + h + 1); };
    std::vector<Korvanel::Clause> clauses;
    for (int p = 0; p < pigeons; ++p) {
        Korvanel::Clause some;
        for (int h = 0; h < holes; ++h) some.push_back(var(p, h));
        clauses.push_back(some);
    }
    // For each hole, one binary clause for every pair of pigeons, so no two pigeons share a hole.
    for (int h = 0; h < holes; ++h) {
        for (int p = 0; p < pigeons; ++p) {
            for (int q = p + 1; q < pigeons; ++q) clauses.push_back({-var(p, h), -var(q, h)});
        }
    }
    return clauses;
}

// A random 3-CNF; with `planted`, every clause is satisfied by a hidden
// random assignment, so the formula is satisfiable.
inline std::vector<Korvanel::Clause> Random3Cnf(int vars, int clauses, uint32_t seed, bool planted) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pickVar(1, vars);
    std::bernoulli_distribution coin(0.5);
    // Indexed directly by variable number; entry 0 is unused.
    std::vector<bool> hidden(static_cast<size_t>(vars) + 1);
    for (auto&& value : hidden) value = coin(random);
    std::vector<Korvanel::Clause> formula;
    while (static_cast<int>(formula.size()) < clauses) {
        Korvanel::Clause clause;
        bool satisfied = false;
        while (clause.size() < 3) {
            const int v = pickVar(random);
            // A variable already in the clause, in either sign, is drawn again, so every clause
            // has three distinct variables. With fewer than 3 variables the loop cannot end.
            if (std::find_if(clause.begin(), clause.end(), [&](int64_t l) { return l == v || l == -v; }) !=
                clause.end()) {
                continue;
            }
            const bool positive = coin(random);
            clause.push_back(positive ? v : -v);
            satisfied |= positive == hidden[static_cast<size_t>(v)];
        }
        // With planted set, a clause that the hidden assignment falsifies is dropped and a new one
        // is drawn, so the loop runs until the requested count of kept clauses is reached.
        if (!planted || satisfied) formula.push_back(clause);
    }
    return formula;
}

inline int64_t MaxVar(const std::vector<Korvanel::Clause>& clauses) {
    int64_t max = 0;
    for (const auto& clause : clauses) {
        // Returns 0 for an empty formula.
        for (int64_t lit : clause) max = std::max(max, lit < 0 ? -lit : lit);
    }
    return max;
}

inline void WriteDimacs(const std::string& path, const std::vector<Korvanel::Clause>& clauses) {
    std::ofstream out(path);
    // The header gives the highest variable and the number of clauses, and each clause is written
    // as its literals followed by 0.
    out << "c generated\np cnf " << MaxVar(clauses) << ' ' << clauses.size() << '\n';
    for (const auto& clause : clauses) {
        for (int64_t lit : clause) out << lit << ' ';
        out << "0\n";
    }
}

// Whether the literals set to true satisfy every clause.
inline bool Satisfies(const std::vector<int64_t>& model, const std::vector<Korvanel::Clause>& clauses) {
    std::vector<int8_t> value(static_cast<size_t>(MaxVar(clauses)) + 1, 0);
    for (int64_t lit : model) {
        const int64_t var = lit < 0 ? -lit : lit;
        // Literals on variables the formula never uses are ignored.
        if (var < static_cast<int64_t>(value.size())) value[static_cast<size_t>(var)] = lit > 0 ? 1 : -1;
    }
    for (const auto& clause : clauses) {
        bool satisfied = false;
        // A variable missing from the model stays 0 and matches neither sign, so a clause whose
        // variables are all unassigned counts as falsified, and so does an empty clause.
        for (int64_t lit : clause) satisfied |= value[static_cast<size_t>(lit < 0 ? -lit : lit)] == (lit > 0 ? 1 : -1);
        if (!satisfied) return false;
    }
    return true;
}

}  // namespace korvanel_test
