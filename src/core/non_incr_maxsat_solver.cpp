/*
 * Gives NonIncrMaxSatSolver its destructor, a benefit derived from total_weight and cost, and, for
 * clone and each incremental-only method, a body that calls throw_unsupported with that method's
 * own name.
 */
#include "korvanel/non_incr_maxsat_solver.hpp"

#include "core/unsupported_method.hpp"

namespace Korvanel {

using detail::throw_unsupported;

NonIncrMaxSatSolver::~NonIncrMaxSatSolver() = default;

NonIncrMaxSatSolver* NonIncrMaxSatSolver::clone() { throw_unsupported("clone"); }

uint64_t NonIncrMaxSatSolver::benefit() const {
    const uint64_t total = total_weight();
    // Unsigned arithmetic: a total weight of 10 with cost 3 gives 7.
    return total - cost();
}

uint64_t NonIncrMaxSatSolver::lower_bound() { throw_unsupported("lower_bound"); }
std::pair<uint64_t, std::vector<int64_t>> NonIncrMaxSatSolver::core() { throw_unsupported("core"); }
// Interruption is among the refused calls.
void NonIncrMaxSatSolver::interrupt() { throw_unsupported("interrupt"); }
void NonIncrMaxSatSolver::simplify(uint32_t) { throw_unsupported("simplify"); }
uint64_t NonIncrMaxSatSolver::num_conflicts() { throw_unsupported("num_conflicts"); }
void NonIncrMaxSatSolver::assume(int64_t) { throw_unsupported("assume"); }
std::optional<bool> NonIncrMaxSatSolver::val_lit(int64_t) { throw_unsupported("val_lit"); }

}  // namespace Korvanel
