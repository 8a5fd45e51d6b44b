/*
 * Routes each SAT-solver operation of a Python subclass to the Python method of the same name, on
 * top of the clause-container operations inherited from ClauseContainerOverrides. Only `solve` and
 * `model` have no native default. Every other operation calls the Python method if the class
 * defines one, and otherwise the interface's own implementation. NonIncrSatSolverTrampoline fixes
 * the interface to NonIncrSatSolver.
 */
#pragma once

// NonIncrSatSolver implemented in Python, and the solver operations shared
// with SatSolverTrampoline.

#include "python/trampolines/clause_container_trampoline.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace korvanel_python {

// python_self is brought in by name because unqualified lookup skips a dependent base class.
template <class Interface>
class NonIncrSatSolverOverrides : public ClauseContainerOverrides<Interface> {
public:
    using ClauseContainerOverrides<Interface>::ClauseContainerOverrides;
    using ClauseContainerOverrides<Interface>::python_self;

    // Required: a class without a Python `solve` gets the pure-virtual error instead of a result.
    std::optional<bool> solve(const std::vector<int64_t> &assumptions,
                              const Korvanel::SolvingBudget &budget) override {
        return forward_required<std::optional<bool>>(python_self(), operations::solve, assumptions, budget);
    }
    std::vector<int64_t> model() override {
        return forward_required<std::vector<int64_t>>(python_self(), operations::model);
    }
    std::optional<bool> val_lit(int64_t lit) override {
        return forward_optional<std::optional<bool>>(
            python_self(), operations::val_lit, [&] { return Interface::val_lit(lit); }, lit);
    }
    // The fallback and the Python method see the same assumptions. The lambda captures them by
    // reference, which is valid because the fallback runs inside this call.
    std::pair<bool, std::vector<int64_t>> propagate(const std::vector<int64_t> &assumptions) override {
        return forward_optional<std::pair<bool, std::vector<int64_t>>>(
            python_self(), operations::propagate, [&] { return Interface::propagate(assumptions); }, assumptions);
    }
    // Each fallback qualifies the call with Interface, so it reaches the base implementation and
    // never re-enters this override.
    std::vector<int64_t> core() override {
        return forward_optional<std::vector<int64_t>>(python_self(), operations::core,
                                                      [this] { return Interface::core(); });
    }
    bool failed(int64_t lit) override {
        return forward_optional<bool>(
            python_self(), operations::failed, [&] { return Interface::failed(lit); }, lit);
    }
    // A void operation converts no result, because call_override skips the conversion when R is
    // void.
    void interrupt() override {
        forward_optional<void>(python_self(), operations::interrupt, [this] { Interface::interrupt(); });
    }
    void phase(int64_t lit) override {
        forward_optional<void>(
            python_self(), operations::phase, [&] { Interface::phase(lit); }, lit);
    }
    void unphase(int64_t lit) override {
        forward_optional<void>(
            python_self(), operations::unphase, [&] { Interface::unphase(lit); }, lit);
    }
    std::optional<bool> get_phase(int64_t lit) override {
        return forward_optional<std::optional<bool>>(
            python_self(), operations::get_phase, [&] { return Interface::get_phase(lit); }, lit);
    }
    std::optional<bool> is_fixed(int64_t lit) override {
        return forward_optional<std::optional<bool>>(
            python_self(), operations::is_fixed, [&] { return Interface::is_fixed(lit); }, lit);
    }
    bool is_frozen(int64_t lit) override {
        return forward_optional<bool>(
            python_self(), operations::is_frozen, [&] { return Interface::is_frozen(lit); }, lit);
    }
    void freeze(int64_t lit) override {
        forward_optional<void>(
            python_self(), operations::freeze, [&] { Interface::freeze(lit); }, lit);
    }
    void melt(int64_t lit) override {
        forward_optional<void>(
            python_self(), operations::melt, [&] { Interface::melt(lit); }, lit);
    }
    void simplify(uint32_t num_rounds) override {
        forward_optional<void>(
            python_self(), operations::simplify, [&] { Interface::simplify(num_rounds); }, num_rounds);
    }
    // The fallback runs without taking the interpreter lock, so a class that keeps the native
    // default never locks for it.
    int64_t num_conflicts() override {
        return forward_optional<int64_t>(python_self(), operations::num_conflicts,
                                         [this] { return Interface::num_conflicts(); });
    }
    int32_t num_active_vars() override {
        return forward_optional<int32_t>(python_self(), operations::num_active_vars,
                                         [this] { return Interface::num_active_vars(); });
    }
    // The literal is the only argument passed to Python; without a Python `assume`, the base
    // implementation receives it unchanged.
    void assume(int64_t lit) override {
        forward_optional<void>(
            python_self(), operations::assume, [&] { Interface::assume(lit); }, lit);
    }
};

}  // namespace korvanel_python

// Final class: binds the shared operations to NonIncrSatSolver, with the constructors inherited.
class NonIncrSatSolverTrampoline final
    : public korvanel_python::NonIncrSatSolverOverrides<Korvanel::NonIncrSatSolver> {
public:
    using NonIncrSatSolverOverrides::NonIncrSatSolverOverrides;
};
