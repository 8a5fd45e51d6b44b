/*
 * Lets a Python class implement a propagator: each callback the solver makes is sent to the Python
 * method of the same name on the object that holds this trampoline.
 */
#pragma once

// Propagator implemented in Python.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <vector>

namespace korvanel_python {

class PropagatorTrampoline final : public PluginOverrides<Korvanel::Propagator> {
public:
    using PluginOverrides::PluginOverrides;

    // Required callback: with no Python method, the call fails with the pure-virtual error instead
    // of falling back.
    void on_assignment(const std::vector<int64_t> &lits) override {
        forward_required<void>(python_self(), operations::on_assignment, lits);
    }
    void on_new_decision_level() override {
        forward_required<void>(python_self(), operations::on_new_decision_level);
    }
    void on_backtrack(uint64_t new_level) override {
        forward_required<void>(python_self(), operations::on_backtrack, new_level);
    }
    bool check_found_model(const std::vector<int64_t> &model) override {
        return forward_required<bool>(python_self(), operations::check_found_model, model);
    }
    // Optional: without a Python decide method, Propagator's own decide runs.
    int64_t decide() override {
        return forward_optional<int64_t>(python_self(), operations::decide, [this] { return Propagator::decide(); });
    }
    std::vector<int64_t> propagate() override {
        return forward_optional<std::vector<int64_t>>(python_self(), operations::propagate,
                                                      [this] { return Propagator::propagate(); });
    }
    // propagated_lit goes both to the Python method and, through the reference capture, to the
    // default.
    Korvanel::Clause get_reason_clause(int64_t propagated_lit) override {
        return forward_optional<Korvanel::Clause>(
            python_self(), operations::get_reason_clause,
            [&] { return Propagator::get_reason_clause(propagated_lit); }, propagated_lit);
    }
    // Required like the assignment callbacks; the returned value is converted to bool with the
    // binding layer's conversion, implicit conversions allowed.
    bool has_external_clause() override {
        return forward_required<bool>(python_self(), operations::has_external_clause);
    }
    Korvanel::Clause get_external_clause() override {
        return forward_required<Korvanel::Clause>(python_self(), operations::get_external_clause);
    }
};

}  // namespace korvanel_python

using korvanel_python::PropagatorTrampoline;
