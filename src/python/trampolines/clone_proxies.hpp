#pragma once

// Native clones of Python-implemented plug-ins. A Python `clone` returns a
// Python object whose native part belongs to Python, while the native caller
// of `clone` owns what it receives and deletes it. It therefore receives a
// proxy: a native object of the same interface that holds a strong reference
// to the Python clone and forwards every operation to the clone's native part.
// Deleting the proxy only drops that reference (taking the interpreter lock).

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvanel_python {

// The part of every proxy that keeps the Python clone alive.
class PythonCloneOwner {
public:
    explicit PythonCloneOwner(nanobind::object clone) noexcept : clone_(clone.release().ptr()) {}
    PythonCloneOwner(const PythonCloneOwner &) = delete;
    PythonCloneOwner &operator=(const PythonCloneOwner &) = delete;
    virtual ~PythonCloneOwner();

    // A new reference to the Python clone; the interpreter lock must be held.
    nanobind::object python_clone() const { return nanobind::borrow(clone_); }

private:
    PyObject *clone_;
};

namespace detail {

template <class Interface>
class PluginForwarder : public Interface, public PythonCloneOwner {
public:
    PluginForwarder(nanobind::object clone, Interface &target)
        : PythonCloneOwner(std::move(clone)), target_(target) {}

    Korvanel::ParameterSpace get_parameter_space() override { return target_.get_parameter_space(); }
    std::vector<std::pair<std::string, std::string>> list_attributes() const override {
        return target_.list_attributes();
    }
    void set(const std::string &name, const Korvanel::Value &value) override { target_.set(name, value); }
    Korvanel::Value get(const std::string &name) override { return target_.get(name); }

protected:
    Interface &target() const { return target_; }

private:
    Interface &target_;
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

// The proxy handed to a native caller of `clone` on a Python-implemented
// plug-in of interface `Interface`.
template <class Interface>
class CloneProxy final : public detail::ForwarderOf<Interface> {
public:
    using detail::ForwarderOf<Interface>::ForwarderOf;
};

// The Python result of a `clone` called from Python through the interface
// class: a proxy gives back the Python clone it holds (and is deleted), any
// other native object a Python object that owns it (or the Python object that
// already represents it).
template <class Interface>
nanobind::object clone_to_python(Interface &self) {
    std::unique_ptr<Interface> clone(self.clone());
    if (!clone) return nanobind::none();
    if (auto *proxy = dynamic_cast<PythonCloneOwner *>(clone.get())) return proxy->python_clone();
    nanobind::object result = nanobind::cast(clone.get(), nanobind::rv_policy::take_ownership);
    clone.release();
    return result;
}

}  // namespace korvanel_python
