/*
 * Default SatSolver bodies for optional features each throw UnsupportedMethodException naming the
 * method. This covers cloning, external propagators, observed variables, decision queries, forced
 * backtracking and learners, so a solver overrides only what it supports.
 */
#include "korvanel/sat_solver.hpp"

#include "core/unsupported_method.hpp"

namespace Korvanel {

using detail::throw_unsupported;

SatSolver::~SatSolver() = default;

SatSolver* SatSolver::clone() { throw_unsupported("clone"); }
void SatSolver::connect_external_propagator(std::shared_ptr<Propagator>) {
    throw_unsupported("connect_external_propagator");
}
void SatSolver::disconnect_external_propagator() { throw_unsupported("disconnect_external_propagator"); }
void SatSolver::add_observed_var(int32_t) { throw_unsupported("add_observed_var"); }
void SatSolver::remove_observed_var(int32_t) { throw_unsupported("remove_observed_var"); }
void SatSolver::reset_observed_vars() { throw_unsupported("reset_observed_vars"); }
// Needs no return statement: throw_unsupported is [[noreturn]].
bool SatSolver::is_decision(int32_t) { throw_unsupported("is_decision"); }
void SatSolver::force_backtrack(int32_t) { throw_unsupported("force_backtrack"); }
void SatSolver::connect_learner(std::shared_ptr<Learner>) { throw_unsupported("connect_learner"); }
void SatSolver::disconnect_learner() { throw_unsupported("disconnect_learner"); }

}  // namespace Korvanel
