#pragma once

#include <korvanel/propagator.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/vector.h>
#include <nanobind/trampoline.h>

// The native part of a Python class derived from Propagator.
class PropagatorTrampoline : public Korvanel::Propagator {
public:
    NB_TRAMPOLINE(Korvanel::Propagator);

    void on_assignment(const std::vector<int64_t> &lits) override { NB_OVERRIDE_PURE(on_assignment, lits); }
    void on_new_decision_level() override { NB_OVERRIDE_PURE(on_new_decision_level); }
    void on_backtrack(uint64_t new_level) override { NB_OVERRIDE_PURE(on_backtrack, new_level); }
    bool check_found_model(const std::vector<int64_t> &model) override {
        NB_OVERRIDE_PURE(check_found_model, model);
    }
    bool has_external_clause() override { NB_OVERRIDE_PURE(has_external_clause); }
    Korvanel::Clause get_external_clause() override { NB_OVERRIDE_PURE(get_external_clause); }
};
