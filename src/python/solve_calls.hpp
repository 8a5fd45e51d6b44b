#pragma once

// The solve methods of the SAT and MaxSAT solver classes: the native solve
// runs with the interpreter lock released and the interrupt watch running;
// a signal received meanwhile becomes the matching Python exception.

#include "core/signals/interrupt_watch.hpp"
#include "python/interpreter_lock.hpp"
#include "python/trampolines/watched_interrupt.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/vector.h>

#include <cxxabi.h>

#include <cstdint>
#include <exception>
#include <vector>

namespace korvanel_python {

// Raises the Python exception for a signal that ended a solve, if any, with
// the solve's own failure, if any, as its context; without a signal, throws
// that failure unchanged.
void raise_for_signal(Korvanel::Core::signals::SignalOutcome outcome, const std::exception_ptr &failure = nullptr);

template <class Solver>
auto watched_solve(Solver &solver, const std::vector<int64_t> &assumptions,
                   const Korvanel::SolvingBudget &budget) {
    namespace signals = Korvanel::Core::signals;
    using Answer = decltype(solver.solve(assumptions, budget));
    Answer answer{};
    signals::SignalOutcome outcome;
    std::exception_ptr failure;  // released with the lock held
    {
        InterpreterUnlocked unlocked;
        WatchedInterrupt<Solver> watched(solver);
        signals::watchForInterrupt(watched);
        try {
            answer = solver.solve(assumptions, budget);
        } catch (abi::__forced_unwind &) {
            signals::stopWatchingForInterrupt();
            throw;
        } catch (...) {
            // A signal of this call still reaches its caller, and it alone:
            // it must not end a later, unrelated solve.
            failure = std::current_exception();
        }
        signals::stopWatchingForInterrupt();
        outcome = signals::takeReceivedSignal();
    }
    raise_for_signal(outcome, failure);
    return answer;
}

template <class Class>
void def_sat_solve(Class &cls) {
    using namespace nanobind::literals;
    cls.def("solve", &watched_solve<Korvanel::NonIncrSatSolver>, "assumptions"_a = std::vector<int64_t>(),
            "budget"_a = Korvanel::SolvingBudget(),
            "Solve the underlying formula under the given assumptions.\n"
            "\n"
            "If interrupted, the solver is responsible from clearing the interruption.\n"
            "\n"
            "Args:\n"
            "    assumptions: A vector with literals that will be fixed during this solve call.\n"
            "    budget: Solving limits for this call.\n"
            "\n"
            "Returns:\n"
            "    An option with a boolean representing the satisfiability status of the formula "
            "under the specified assumptions, or std::nullopt if it could not be determined.\n");
}

template <class Class>
void def_maxsat_solve(Class &cls) {
    using namespace nanobind::literals;
    cls.def("solve", &watched_solve<Korvanel::NonIncrMaxSatSolver>,
            "assumptions"_a = std::vector<int64_t>(), "budget"_a = Korvanel::SolvingBudget(),
            "Solve the formula under given assumptions.\n"
            "\n"
            "The feasible solutions of the formula are assignments that satisfy all the hard "
            "clauses in the formula.\n"
            "\n"
            "The cost of a solution is the sum of the weights of the soft clauses not satisfied by "
            "the solution.\n"
            "\n"
            "An optimal solution is a feasible solution with minimal cost.\n"
            "\n"
            "If interrupted, the solver is responsible from clearing the interruption.\n"
            "\n"
            "Args:\n"
            "    assumptions: The literals manually assigned to true.\n"
            "    budget: Budget restrictions for the solve process.\n"
            "\n"
            "Returns:\n"
            "    MAXSAT_ANSWER::UNKNOWN if no feasible solution is found and the satisfiability of "
            "hard clauses has not been determined, MAXSAT_ANSWER::SATISFIABLE if a feasible "
            "solution is found but has not been proved to be optimal, "
            "MAXSAT_ANSWER::UNSATISFIABLE if the hard clauses are proven to be unsatisfiable, and "
            "MAXSAT_ANSWER::OPTIMAL if the feasible solution is proven to be optimal (each of "
            "those cases considering the given assumptions).\n");
}

}  // namespace korvanel_python
