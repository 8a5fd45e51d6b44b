/*
 * Defines MaxSatSolver's destructor and a clone that hands off to throw_unsupported.
 */
#include "korvanel/maxsat_solver.hpp"

#include "core/unsupported_method.hpp"

namespace Korvanel {

MaxSatSolver::~MaxSatSolver() = default;

MaxSatSolver* MaxSatSolver::clone() { detail::throw_unsupported("clone"); }

}  // namespace Korvanel
