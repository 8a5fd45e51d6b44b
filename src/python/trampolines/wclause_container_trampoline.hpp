#pragma once

#include <korvanel/wclause_container.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/variant.h>
#include <nanobind/stl/vector.h>
#include <nanobind/trampoline.h>

// The native part of a Python class derived from WClauseContainer.
class WClauseContainerTrampoline : public Korvanel::WClauseContainer {
public:
    NB_TRAMPOLINE(Korvanel::WClauseContainer);

    uint64_t max_var() const override { NB_OVERRIDE_PURE(max_var); }
    void set_minimum_var(uint64_t var) override { NB_OVERRIDE_PURE(set_minimum_var, var); }
    void add_clause(const Korvanel::Clause &clause, Korvanel::Weight weight) override {
        NB_OVERRIDE_PURE(add_clause, clause, weight);
    }
};
