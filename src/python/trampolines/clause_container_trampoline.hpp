/*
 * Lets a Python class implement the clause-container operations. Each override forwards to the
 * Python object: the required operations go through `forward_required`. The optional ones pass a
 * lambda that runs the `Interface`'s own implementation as the alternative. The operations are a
 * template over `Interface` so the SAT solver trampolines can reuse them.
 */
#pragma once

// ClauseContainer implemented in Python, and the container operations shared
// with the SAT solver trampolines.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <vector>

namespace korvanel_python {

// Derives from `PluginOverrides<Interface>`, so the plug-in operations are inherited along with
// these container operations.
template <class Interface>
class ClauseContainerOverrides : public PluginOverrides<Interface> {
public:
    using PluginOverrides<Interface>::PluginOverrides;
    using PluginOverrides<Interface>::python_self;

    uint64_t max_var() const override { return forward_required<uint64_t>(python_self(), operations::max_var); }
    void set_minimum_var(uint64_t var) override {
        forward_required<void>(python_self(), operations::set_minimum_var, var);
    }
    void add_clause(const Korvanel::Clause &clause) override {
        forward_required<void>(python_self(), operations::add_clause, clause);
    }
    void add_clauses(const std::vector<Korvanel::Clause> &clauses) override {
        // The lambda captures `clauses` by reference, so the base implementation sees the caller's
        // vector.
        forward_optional<void>(
            python_self(), operations::add_clauses, [&] { Interface::add_clauses(clauses); }, clauses);
    }
    int32_t num_clauses() const override {
        return forward_optional<int32_t>(python_self(), operations::num_clauses,
                                         [this] { return Interface::num_clauses(); });
    }
    // The base `clone` is reached only through the lambda.
    Interface *clone() override {
        return forward_optional<Interface *>(python_self(), operations::clone, [this] { return Interface::clone(); });
    }
    void add_lit(int64_t lit) override {
        forward_optional<void>(
            python_self(), operations::add_lit, [&] { Interface::add_lit(lit); }, lit);
    }
};

}  // namespace korvanel_python

// The concrete trampoline for `ClauseContainer` itself; `final`, adding nothing to the shared
// operations.
class ClauseContainerTrampoline final : public korvanel_python::ClauseContainerOverrides<Korvanel::ClauseContainer> {
public:
    using ClauseContainerOverrides::ClauseContainerOverrides;
};
