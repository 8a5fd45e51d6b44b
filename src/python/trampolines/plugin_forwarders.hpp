/*
 * Builds, for each plug-in interface, a chain of forwarders in which each level overrides the
 * operations its interface adds and passes each call unchanged to the target, returning the
 * target's result as is. PluginForwarder covers the four Plugin operations. The clause-container,
 * SAT and MaxSAT levels derive from one another, and ForwarderOf picks the deepest level whose
 * interface `Interface` derives from, testing the most specific interface first. Every override
 * fetches the target anew through use(), so `Target` alone decides what each call reaches.
 */
#pragma once

// Native objects of an interface that forward every operation to another
// object of that interface, the target. A clone proxy forwards to a Python
// clone, which it keeps alive (DirectTarget); a lent container to the
// container that a native caller lends to a Python method, and is cut off from
// it when the call ends (LentTarget). `Target` says how an operation reaches
// the target: `use()->operation(...)`, for the whole operation.

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvanel_python {

namespace detail {

// The target of a clone proxy, alive as long as the proxy.
template <class Interface>
class DirectTarget {
public:
    // Holds the address only; the target is neither copied nor deleted here.
    explicit DirectTarget(Interface &target) noexcept : target_(&target) {}

    // A const use() still yields a non-const pointer, so const overrides such as max_var() reach
    // the target through the same path as the others.
    Interface *use() const noexcept { return target_; }

private:
    Interface *target_;
};

// `Target` is a member, not a second base class: native code casts plug-ins
// with dynamic_cast, which a second base class makes slower.
template <class Interface, class Target>
class PluginForwarder : public Interface {
public:
    // The reference is handed to Target's constructor; the forwarder keeps no other path to the
    // target.
    explicit PluginForwarder(Interface &target) noexcept : reach_(target) {}

    Korvanel::ParameterSpace get_parameter_space() override { return use()->get_parameter_space(); }
    std::vector<std::pair<std::string, std::string>> list_attributes() const override {
        return use()->list_attributes();
    }
    // name and value are passed on by reference, so the target sees the caller's own objects.
    void set(const std::string &name, const Korvanel::Value &value) override { use()->set(name, value); }
    Korvanel::Value get(const std::string &name) override { return use()->get(name); }

    // How the operations reach the target.
    Target &reach() noexcept { return reach_; }
    // Gives the owner access to the Target object itself, apart from the forwarded operations.
    const Target &reach() const noexcept { return reach_; }

protected:
    // The target for one whole operation.
    [[gnu::always_inline]] decltype(auto) use() const { return reach_.use(); }

private:
    // One Target per forwarder, built from the constructor's reference and never replaced.
    Target reach_;
};

// Unweighted container level: clauses without weights and an integer clause count.
template <class Interface, class Target>
class ClauseContainerForwarder : public PluginForwarder<Interface, Target> {
public:
    using PluginForwarder<Interface, Target>::PluginForwarder;

    // Unqualified use() compiles in these derived templates only because of the using-declaration
    // at the end of each class: names from a dependent base are not found by ordinary lookup.
    uint64_t max_var() const override { return use()->max_var(); }
    void set_minimum_var(uint64_t var) override { use()->set_minimum_var(var); }
    void add_clause(const Korvanel::Clause &clause) override { use()->add_clause(clause); }
    void add_clauses(const std::vector<Korvanel::Clause> &clauses) override { use()->add_clauses(clauses); }
    int32_t num_clauses() const override { return use()->num_clauses(); }
    // The target's clone pointer is returned as is, so the caller gets exactly what the target's
    // clone() gives, with the same ownership.
    Interface *clone() override { return use()->clone(); }
    void add_lit(int64_t lit) override { use()->add_lit(lit); }

protected:
    using PluginForwarder<Interface, Target>::use;
};

// SAT solving without incremental hooks; it builds on the unweighted container level, so this
// forwarder also forwards clauses.
template <class Interface, class Target>
class NonIncrSatSolverForwarder : public ClauseContainerForwarder<Interface, Target> {
public:
    using ClauseContainerForwarder<Interface, Target>::ClauseContainerForwarder;

    // assumptions and budget travel by const reference; nothing is copied on the way to the
    // target.
    std::optional<bool> solve(const std::vector<int64_t> &assumptions,
                              const Korvanel::SolvingBudget &budget) override {
        return use()->solve(assumptions, budget);
    }
    std::vector<int64_t> model() override { return use()->model(); }
    std::optional<bool> val_lit(int64_t lit) override { return use()->val_lit(lit); }
    std::pair<bool, std::vector<int64_t>> propagate(const std::vector<int64_t> &assumptions) override {
        return use()->propagate(assumptions);
    }
    std::vector<int64_t> core() override { return use()->core(); }
    bool failed(int64_t lit) override { return use()->failed(lit); }
    void interrupt() override { use()->interrupt(); }
    void phase(int64_t lit) override { use()->phase(lit); }
    void unphase(int64_t lit) override { use()->unphase(lit); }
    std::optional<bool> get_phase(int64_t lit) override { return use()->get_phase(lit); }
    std::optional<bool> is_fixed(int64_t lit) override { return use()->is_fixed(lit); }
    bool is_frozen(int64_t lit) override { return use()->is_frozen(lit); }
    void freeze(int64_t lit) override { use()->freeze(lit); }
    void melt(int64_t lit) override { use()->melt(lit); }
    void simplify(uint32_t num_rounds) override { use()->simplify(num_rounds); }
    int64_t num_conflicts() override { return use()->num_conflicts(); }
    int32_t num_active_vars() override { return use()->num_active_vars(); }
    void assume(int64_t lit) override { use()->assume(lit); }

protected:
    using ClauseContainerForwarder<Interface, Target>::use;
};

// Adds the incremental hooks: propagator and learner connection, observed variables, decision
// queries and forced backtracking.
template <class Interface, class Target>
class SatSolverForwarder : public NonIncrSatSolverForwarder<Interface, Target> {
public:
    using NonIncrSatSolverForwarder<Interface, Target>::NonIncrSatSolverForwarder;

    // Taken by value and moved on, so forwarding adds no shared owner beyond the caller's copy.
    void connect_external_propagator(std::shared_ptr<Korvanel::Propagator> propagator) override {
        use()->connect_external_propagator(std::move(propagator));
    }
    void disconnect_external_propagator() override { use()->disconnect_external_propagator(); }
    void add_observed_var(int32_t var) override { use()->add_observed_var(var); }
    void remove_observed_var(int32_t var) override { use()->remove_observed_var(var); }
    void reset_observed_vars() override { use()->reset_observed_vars(); }
    bool is_decision(int32_t lit) override { return use()->is_decision(lit); }
    void force_backtrack(int32_t new_level) override { use()->force_backtrack(new_level); }
    void connect_learner(std::shared_ptr<Korvanel::Learner> learner) override {
        use()->connect_learner(std::move(learner));
    }
    void disconnect_learner() override { use()->disconnect_learner(); }

protected:
    using NonIncrSatSolverForwarder<Interface, Target>::use;
};

// Weighted containers derive straight from PluginForwarder, not from the unweighted level, because
// add_clause, add_clauses and num_clauses have different signatures here.
template <class Interface, class Target>
class WClauseContainerForwarder : public PluginForwarder<Interface, Target> {
public:
    using PluginForwarder<Interface, Target>::PluginForwarder;

    uint64_t max_var() const override { return use()->max_var(); }
    void set_minimum_var(uint64_t var) override { use()->set_minimum_var(var); }
    void add_clause(const Korvanel::Clause &clause, Korvanel::Weight weight) override {
        use()->add_clause(clause, weight);
    }
    void add_clauses(const std::vector<Korvanel::Clause> &clauses, Korvanel::Weight weight) override {
        use()->add_clauses(clauses, weight);
    }
    // The target's weight-to-count map is returned by value.
    std::unordered_map<Korvanel::Weight, int32_t> num_clauses() const override { return use()->num_clauses(); }
    uint64_t total_weight() const override { return use()->total_weight(); }
    Interface *clone() override { return use()->clone(); }
    void add_weight(Korvanel::Weight weight) override { use()->add_weight(weight); }
    void add_lit(int64_t lit) override { use()->add_lit(lit); }
    void add_soft_lit(int64_t lit, uint64_t weight) override { use()->add_soft_lit(lit, weight); }

protected:
    using PluginForwarder<Interface, Target>::use;
};

// Non-incremental MaxSAT level, built on the weighted container level; solve returns the target's
// MAXSAT_ANSWER unchanged.
template <class Interface, class Target>
class NonIncrMaxSatSolverForwarder : public WClauseContainerForwarder<Interface, Target> {
public:
    using WClauseContainerForwarder<Interface, Target>::WClauseContainerForwarder;

    Korvanel::MAXSAT_ANSWER solve(const std::vector<int64_t> &assumptions,
                                  const Korvanel::SolvingBudget &budget) override {
        return use()->solve(assumptions, budget);
    }
    uint64_t benefit() const override { return use()->benefit(); }
    uint64_t cost() const override { return use()->cost(); }
    std::vector<int64_t> model() override { return use()->model(); }
    uint64_t lower_bound() override { return use()->lower_bound(); }
    std::pair<uint64_t, std::vector<int64_t>> core() override { return use()->core(); }
    void interrupt() override { use()->interrupt(); }
    void simplify(uint32_t num_rounds) override { use()->simplify(num_rounds); }
    // The count is unsigned here but int64_t at the SAT level, so the two levels keep separate
    // overrides.
    uint64_t num_conflicts() override { return use()->num_conflicts(); }
    void assume(int64_t lit) override { use()->assume(lit); }
    std::optional<bool> val_lit(int64_t lit) override { return use()->val_lit(lit); }

protected:
    using WClauseContainerForwarder<Interface, Target>::use;
};

// The forwarder of the most derived of the interfaces that `Interface` is.
template <class Interface, class Target>
using ForwarderOf = std::conditional_t<
    std::is_base_of_v<Korvanel::SatSolver, Interface>, SatSolverForwarder<Interface, Target>,
    std::conditional_t<
        std::is_base_of_v<Korvanel::NonIncrSatSolver, Interface>, NonIncrSatSolverForwarder<Interface, Target>,
        std::conditional_t<std::is_base_of_v<Korvanel::ClauseContainer, Interface>,
                           ClauseContainerForwarder<Interface, Target>,
                           std::conditional_t<std::is_base_of_v<Korvanel::NonIncrMaxSatSolver, Interface>,
                                              NonIncrMaxSatSolverForwarder<Interface, Target>,
                                              WClauseContainerForwarder<Interface, Target>>>>>;

}  // namespace detail

}  // namespace korvanel_python
