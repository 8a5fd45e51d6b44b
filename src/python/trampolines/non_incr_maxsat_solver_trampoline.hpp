/*
 * Routes each MaxSAT operation of a Python subclass to the Python method of the same name.
 * `solve`, `cost` and `model` must be defined in Python. The rest fall back to the interface's own
 * implementation when the class does not define them. The template carries the operations, and the
 * final class binds them to NonIncrMaxSatSolver.
 */
#pragma once

// NonIncrMaxSatSolver implemented in Python, and the MaxSAT operations shared
// with MaxSatSolverTrampoline. `core`, `interrupt` and `simplify` are
// forwarded too, although Python cannot call them through the interface class.

#include "python/trampolines/wclause_container_trampoline.hpp"

#include <korvanel/korvanel.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace korvanel_python {

// Unqualified lookup does not find names from a dependent base, hence the using-declaration for
// python_self. The constructors are inherited as they stand.
template <class Interface>
class NonIncrMaxSatSolverOverrides : public WClauseContainerOverrides<Interface> {
public:
    using WClauseContainerOverrides<Interface>::WClauseContainerOverrides;
    using WClauseContainerOverrides<Interface>::python_self;

    Korvanel::MAXSAT_ANSWER solve(const std::vector<int64_t> &assumptions,
                                  const Korvanel::SolvingBudget &budget) override {
        // Required: the assumptions are converted before the budget, in argument order, and the
        // Python result is then converted to a MAXSAT_ANSWER.
        return forward_required<Korvanel::MAXSAT_ANSWER>(python_self(), operations::solve, assumptions, budget);
    }
    uint64_t benefit() const override {
        // The fallback names Interface explicitly, so it runs the base implementation instead of
        // dispatching back into this override. It runs without taking the interpreter lock.
        return forward_optional<uint64_t>(python_self(), operations::benefit, [this] { return Interface::benefit(); });
    }
    uint64_t cost() const override { return forward_required<uint64_t>(python_self(), operations::cost); }
    std::vector<int64_t> model() override {
        return forward_required<std::vector<int64_t>>(python_self(), operations::model);
    }
    uint64_t lower_bound() override {
        return forward_optional<uint64_t>(python_self(), operations::lower_bound,
                                          [this] { return Interface::lower_bound(); });
    }
    std::pair<uint64_t, std::vector<int64_t>> core() override {
        return forward_optional<std::pair<uint64_t, std::vector<int64_t>>>(python_self(), operations::core,
                                                                          [this] { return Interface::core(); });
    }
    void interrupt() override {
        forward_optional<void>(python_self(), operations::interrupt, [this] { Interface::interrupt(); });
    }
    void simplify(uint32_t num_rounds) override {
        // For simplify(3) on a class without `simplify`, Interface::simplify(3) runs. Capturing by
        // reference is valid because the fallback runs before forward_optional returns.
        forward_optional<void>(
            python_self(), operations::simplify, [&] { Interface::simplify(num_rounds); }, num_rounds);
    }
    uint64_t num_conflicts() override {
        return forward_optional<uint64_t>(python_self(), operations::num_conflicts,
                                          [this] { return Interface::num_conflicts(); });
    }
    void assume(int64_t lit) override {
        forward_optional<void>(
            python_self(), operations::assume, [&] { Interface::assume(lit); }, lit);
    }
    std::optional<bool> val_lit(int64_t lit) override {
        return forward_optional<std::optional<bool>>(
            python_self(), operations::val_lit, [&] { return Interface::val_lit(lit); }, lit);
    }
};

}  // namespace korvanel_python

class NonIncrMaxSatSolverTrampoline final
    : public korvanel_python::NonIncrMaxSatSolverOverrides<Korvanel::NonIncrMaxSatSolver> {
public:
    using NonIncrMaxSatSolverOverrides::NonIncrMaxSatSolverOverrides;
};
