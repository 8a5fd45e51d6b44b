#pragma once

#include <korvanel/non_incr_sat_solver.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/vector.h>
#include <nanobind/trampoline.h>

// The native part of a Python class derived from NonIncrSatSolver.
class NonIncrSatSolverTrampoline : public Korvanel::NonIncrSatSolver {
public:
    NB_TRAMPOLINE(Korvanel::NonIncrSatSolver);

    uint64_t max_var() const override { NB_OVERRIDE_PURE(max_var); }
    void set_minimum_var(uint64_t var) override { NB_OVERRIDE_PURE(set_minimum_var, var); }
    void add_clause(const Korvanel::Clause &clause) override { NB_OVERRIDE_PURE(add_clause, clause); }
    std::optional<bool> solve(const std::vector<int64_t> &assumptions,
                              const Korvanel::SolvingBudget &budget) override {
        NB_OVERRIDE_PURE(solve, assumptions, budget);
    }
    std::vector<int64_t> model() override { NB_OVERRIDE_PURE(model); }
};
