/*
 * Forwards each WClauseContainer operation of a Python subclass to its Python object, which
 * python_self() returns. The overrides are a template over the interface, so any interface that
 * has these virtuals can take them. WClauseContainerTrampoline, which is final, instantiates them
 * for WClauseContainer itself.
 */
#pragma once

// WClauseContainer implemented in Python, and the weighted container
// operations shared with the MaxSAT solver trampolines.

#include "python/trampolines/plugin_overrides.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace korvanel_python {

// Interface must declare these virtuals and give defaults for those used as fallbacks. The
// using-declarations pull the inherited constructors and python_self into scope, because names in
// a dependent base class are not found by unqualified lookup.
template <class Interface>
class WClauseContainerOverrides : public PluginOverrides<Interface> {
public:
    using PluginOverrides<Interface>::PluginOverrides;
    using PluginOverrides<Interface>::python_self;

    // max_var, set_minimum_var and add_clause go through forward_required and carry no fallback.
    // Every later override also hands forward_optional a lambda that calls Interface's own version
    // on this object.
    uint64_t max_var() const override { return forward_required<uint64_t>(python_self(), operations::max_var); }
    void set_minimum_var(uint64_t var) override {
        forward_required<void>(python_self(), operations::set_minimum_var, var);
    }
    void add_clause(const Korvanel::Clause &clause, Korvanel::Weight weight) override {
        forward_required<void>(python_self(), operations::add_clause, clause, weight);
    }
    void add_clauses(const std::vector<Korvanel::Clause> &clauses, Korvanel::Weight weight) override {
        forward_optional<void>(
            python_self(), operations::add_clauses, [&] { Interface::add_clauses(clauses, weight); }, clauses, weight);
    }
    // The const overrides capture this, so their fallback calls Interface's const default on the
    // same object with no arguments.
    std::unordered_map<Korvanel::Weight, int32_t> num_clauses() const override {
        return forward_optional<std::unordered_map<Korvanel::Weight, int32_t>>(
            python_self(), operations::num_clauses, [this] { return Interface::num_clauses(); });
    }
    uint64_t total_weight() const override {
        return forward_optional<uint64_t>(python_self(), operations::total_weight,
                                          [this] { return Interface::total_weight(); });
    }
    // The pointer is returned exactly as forward_optional produces it, whether it came from Python
    // or from Interface::clone.
    Interface *clone() override {
        return forward_optional<Interface *>(python_self(), operations::clone, [this] { return Interface::clone(); });
    }
    void add_weight(Korvanel::Weight weight) override {
        forward_optional<void>(
            python_self(), operations::add_weight, [&] { Interface::add_weight(weight); }, weight);
    }
    void add_lit(int64_t lit) override {
        forward_optional<void>(
            python_self(), operations::add_lit, [&] { Interface::add_lit(lit); }, lit);
    }
    void add_soft_lit(int64_t lit, uint64_t weight) override {
        forward_optional<void>(
            python_self(), operations::add_soft_lit, [&] { Interface::add_soft_lit(lit, weight); }, lit, weight);
    }
};

}  // namespace korvanel_python

class WClauseContainerTrampoline final
    : public korvanel_python::WClauseContainerOverrides<Korvanel::WClauseContainer> {
public:
    using WClauseContainerOverrides::WClauseContainerOverrides;
};
