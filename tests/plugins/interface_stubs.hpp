#pragma once

// Do-nothing bodies for the required operations of the interfaces, for test
// objects that only care about a few of them. Each layer adds to `Base`.

#include <cstdint>
#include <optional>
#include <vector>

#include "korvanel/korvanel.hpp"

namespace korvanel_test {

// No variables, whatever is asked for.
template <class Base>
class NoVariables : public Base {
public:
    uint64_t max_var() const override { return 0; }
    void set_minimum_var(uint64_t) override {}
};

// Clauses are dropped.
template <class Base>
class DropsClauses : public NoVariables<Base> {
public:
    void add_clause(const Korvanel::Clause&) override {}
};

template <class Base>
class DropsWeightedClauses : public NoVariables<Base> {
public:
    void add_clause(const Korvanel::Clause&, Korvanel::Weight) override {}
};

// Every solve ends undecided.
template <class Base>
class UndecidedSat : public Base {
public:
    std::optional<bool> solve(const std::vector<int64_t>&, const Korvanel::SolvingBudget&) override {
        return std::nullopt;
    }
    std::vector<int64_t> model() override { return {}; }
};

template <class Base>
class UndecidedMaxSat : public Base {
public:
    Korvanel::MAXSAT_ANSWER solve(const std::vector<int64_t>&, const Korvanel::SolvingBudget&) override {
        return Korvanel::MAXSAT_ANSWER::UNKNOWN;
    }
    uint64_t cost() const override { return 0; }
    std::vector<int64_t> model() override { return {}; }
};

// Solvers that drop their clauses and never decide anything.
template <class Base>
using StubSatSolver = UndecidedSat<DropsClauses<Base>>;
template <class Base>
using StubMaxSatSolver = UndecidedMaxSat<DropsWeightedClauses<Base>>;

// A propagator that watches and never adds a clause.
template <class Base = Korvanel::Propagator>
class QuietPropagator : public Base {
public:
    void on_assignment(const std::vector<int64_t>&) override {}
    void on_new_decision_level() override {}
    void on_backtrack(uint64_t) override {}
    bool check_found_model(const std::vector<int64_t>&) override { return true; }
    bool has_external_clause() override { return false; }
    Korvanel::Clause get_external_clause() override { return {}; }
};

}  // namespace korvanel_test
