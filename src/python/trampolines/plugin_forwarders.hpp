#pragma once

// Native objects of an interface that forward every operation to another
// object of that interface, the target. A clone proxy forwards to a Python
// clone, a lent container to the container that a native caller lends to a
// Python method; the latter is cut off from its target when the call ends.

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvanel_python {

namespace detail {

template <class Interface>
class PluginForwarder : public Interface {
public:
    explicit PluginForwarder(Interface &target) noexcept : target_(&target) {}

    Korvanel::ParameterSpace get_parameter_space() override { return target().get_parameter_space(); }
    std::vector<std::pair<std::string, std::string>> list_attributes() const override {
        return target().list_attributes();
    }
    void set(const std::string &name, const Korvanel::Value &value) override { target().set(name, value); }
    Korvanel::Value get(const std::string &name) override { return target().get(name); }

    // From now on every operation forwarded here throws instead of reaching
    // the target.
    void detach() noexcept { target_ = nullptr; }

protected:
    Interface &target() const {
        if (!target_) throw std::runtime_error("An object lent to a Python method is used after the call ended");
        return *target_;
    }

private:
    Interface *target_;
};

template <class Interface>
class ClauseContainerForwarder : public PluginForwarder<Interface> {
public:
    using PluginForwarder<Interface>::PluginForwarder;
    using PluginForwarder<Interface>::target;

    uint64_t max_var() const override { return target().max_var(); }
    void set_minimum_var(uint64_t var) override { target().set_minimum_var(var); }
    void add_clause(const Korvanel::Clause &clause) override { target().add_clause(clause); }
    void add_clauses(const std::vector<Korvanel::Clause> &clauses) override { target().add_clauses(clauses); }
    int32_t num_clauses() const override { return target().num_clauses(); }
    Interface *clone() override { return target().clone(); }
    void add_lit(int64_t lit) override { target().add_lit(lit); }
};

template <class Interface>
class NonIncrSatSolverForwarder : public ClauseContainerForwarder<Interface> {
public:
    using ClauseContainerForwarder<Interface>::ClauseContainerForwarder;
    using ClauseContainerForwarder<Interface>::target;

    std::optional<bool> solve(const std::vector<int64_t> &assumptions,
                              const Korvanel::SolvingBudget &budget) override {
        return target().solve(assumptions, budget);
    }
    std::vector<int64_t> model() override { return target().model(); }
    std::optional<bool> val_lit(int64_t lit) override { return target().val_lit(lit); }
    std::pair<bool, std::vector<int64_t>> propagate(const std::vector<int64_t> &assumptions) override {
        return target().propagate(assumptions);
    }
    std::vector<int64_t> core() override { return target().core(); }
    bool failed(int64_t lit) override { return target().failed(lit); }
    void interrupt() override { target().interrupt(); }
    void phase(int64_t lit) override { target().phase(lit); }
    void unphase(int64_t lit) override { target().unphase(lit); }
    std::optional<bool> get_phase(int64_t lit) override { return target().get_phase(lit); }
    std::optional<bool> is_fixed(int64_t lit) override { return target().is_fixed(lit); }
    bool is_frozen(int64_t lit) override { return target().is_frozen(lit); }
    void freeze(int64_t lit) override { target().freeze(lit); }
    void melt(int64_t lit) override { target().melt(lit); }
    void simplify(uint32_t num_rounds) override { target().simplify(num_rounds); }
    int64_t num_conflicts() override { return target().num_conflicts(); }
    int32_t num_active_vars() override { return target().num_active_vars(); }
    void assume(int64_t lit) override { target().assume(lit); }
};

template <class Interface>
class SatSolverForwarder : public NonIncrSatSolverForwarder<Interface> {
public:
    using NonIncrSatSolverForwarder<Interface>::NonIncrSatSolverForwarder;
    using NonIncrSatSolverForwarder<Interface>::target;

    void connect_external_propagator(std::shared_ptr<Korvanel::Propagator> propagator) override {
        target().connect_external_propagator(std::move(propagator));
    }
    void disconnect_external_propagator() override { target().disconnect_external_propagator(); }
    void add_observed_var(int32_t var) override { target().add_observed_var(var); }
    void remove_observed_var(int32_t var) override { target().remove_observed_var(var); }
    void reset_observed_vars() override { target().reset_observed_vars(); }
    bool is_decision(int32_t lit) override { return target().is_decision(lit); }
    void force_backtrack(int32_t new_level) override { target().force_backtrack(new_level); }
    void connect_learner(std::shared_ptr<Korvanel::Learner> learner) override {
        target().connect_learner(std::move(learner));
    }
    void disconnect_learner() override { target().disconnect_learner(); }
};

template <class Interface>
class WClauseContainerForwarder : public PluginForwarder<Interface> {
public:
    using PluginForwarder<Interface>::PluginForwarder;
    using PluginForwarder<Interface>::target;

    uint64_t max_var() const override { return target().max_var(); }
    void set_minimum_var(uint64_t var) override { target().set_minimum_var(var); }
    void add_clause(const Korvanel::Clause &clause, Korvanel::Weight weight) override {
        target().add_clause(clause, weight);
    }
    void add_clauses(const std::vector<Korvanel::Clause> &clauses, Korvanel::Weight weight) override {
        target().add_clauses(clauses, weight);
    }
    std::unordered_map<Korvanel::Weight, int32_t> num_clauses() const override { return target().num_clauses(); }
    uint64_t total_weight() const override { return target().total_weight(); }
    Interface *clone() override { return target().clone(); }
    void add_weight(Korvanel::Weight weight) override { target().add_weight(weight); }
    void add_lit(int64_t lit) override { target().add_lit(lit); }
    void add_soft_lit(int64_t lit, uint64_t weight) override { target().add_soft_lit(lit, weight); }
};

template <class Interface>
class NonIncrMaxSatSolverForwarder : public WClauseContainerForwarder<Interface> {
public:
    using WClauseContainerForwarder<Interface>::WClauseContainerForwarder;
    using WClauseContainerForwarder<Interface>::target;

    Korvanel::MAXSAT_ANSWER solve(const std::vector<int64_t> &assumptions,
                                  const Korvanel::SolvingBudget &budget) override {
        return target().solve(assumptions, budget);
    }
    uint64_t benefit() const override { return target().benefit(); }
    uint64_t cost() const override { return target().cost(); }
    std::vector<int64_t> model() override { return target().model(); }
    uint64_t lower_bound() override { return target().lower_bound(); }
    std::pair<uint64_t, std::vector<int64_t>> core() override { return target().core(); }
    void interrupt() override { target().interrupt(); }
    void simplify(uint32_t num_rounds) override { target().simplify(num_rounds); }
    uint64_t num_conflicts() override { return target().num_conflicts(); }
    void assume(int64_t lit) override { target().assume(lit); }
    std::optional<bool> val_lit(int64_t lit) override { return target().val_lit(lit); }
};

// The forwarder of the most derived of the interfaces that `Interface` is.
template <class Interface>
using ForwarderOf = std::conditional_t<
    std::is_base_of_v<Korvanel::SatSolver, Interface>, SatSolverForwarder<Interface>,
    std::conditional_t<
        std::is_base_of_v<Korvanel::NonIncrSatSolver, Interface>, NonIncrSatSolverForwarder<Interface>,
        std::conditional_t<std::is_base_of_v<Korvanel::ClauseContainer, Interface>, ClauseContainerForwarder<Interface>,
                           std::conditional_t<std::is_base_of_v<Korvanel::NonIncrMaxSatSolver, Interface>,
                                              NonIncrMaxSatSolverForwarder<Interface>,
                                              WClauseContainerForwarder<Interface>>>>>;

}  // namespace detail

}  // namespace korvanel_python
