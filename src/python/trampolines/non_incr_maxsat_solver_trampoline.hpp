#pragma once

#include <korvanel/non_incr_maxsat_solver.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/variant.h>
#include <nanobind/stl/vector.h>
#include <nanobind/trampoline.h>

// The native part of a Python class derived from NonIncrMaxSatSolver.
class NonIncrMaxSatSolverTrampoline : public Korvanel::NonIncrMaxSatSolver {
public:
    NB_TRAMPOLINE(Korvanel::NonIncrMaxSatSolver);

    uint64_t max_var() const override { NB_OVERRIDE_PURE(max_var); }
    void set_minimum_var(uint64_t var) override { NB_OVERRIDE_PURE(set_minimum_var, var); }
    void add_clause(const Korvanel::Clause &clause, Korvanel::Weight weight) override {
        NB_OVERRIDE_PURE(add_clause, clause, weight);
    }
    Korvanel::MAXSAT_ANSWER solve(const std::vector<int64_t> &assumptions,
                                  const Korvanel::SolvingBudget &budget) override {
        NB_OVERRIDE_PURE(solve, assumptions, budget);
    }
    uint64_t cost() const override { NB_OVERRIDE_PURE(cost); }
    std::vector<int64_t> model() override { NB_OVERRIDE_PURE(model); }
};
