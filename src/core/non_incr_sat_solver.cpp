/*
 * Gives NonIncrSatSolver its destructor and, for clone and each method beyond plain solving (model
 * values, propagation, cores, phases, freezing, simplification, statistics and assumptions), a
 * body that calls throw_unsupported with the method's own name. The name in the error therefore
 * matches the call the user made.
 */
#include "korvanel/non_incr_sat_solver.hpp"

#include "core/unsupported_method.hpp"

namespace Korvanel {

using detail::throw_unsupported;

NonIncrSatSolver::~NonIncrSatSolver() = default;

NonIncrSatSolver* NonIncrSatSolver::clone() { throw_unsupported("clone"); }
// Values cannot be read back one literal at a time through this class.
std::optional<bool> NonIncrSatSolver::val_lit(int64_t) { throw_unsupported("val_lit"); }
std::pair<bool, std::vector<int64_t>> NonIncrSatSolver::propagate(const std::vector<int64_t>&) {
    throw_unsupported("propagate");
}
std::vector<int64_t> NonIncrSatSolver::core() { throw_unsupported("core"); }
bool NonIncrSatSolver::failed(int64_t) { throw_unsupported("failed"); }
void NonIncrSatSolver::interrupt() { throw_unsupported("interrupt"); }
// The phase controls, from here to get_phase, are refused alike.
void NonIncrSatSolver::phase(int64_t) { throw_unsupported("phase"); }
void NonIncrSatSolver::unphase(int64_t) { throw_unsupported("unphase"); }
std::optional<bool> NonIncrSatSolver::get_phase(int64_t) { throw_unsupported("get_phase"); }
std::optional<bool> NonIncrSatSolver::is_fixed(int64_t) { throw_unsupported("is_fixed"); }
bool NonIncrSatSolver::is_frozen(int64_t) { throw_unsupported("is_frozen"); }
// Freezing and melting are refused, as is is_frozen above.
void NonIncrSatSolver::freeze(int64_t) { throw_unsupported("freeze"); }
void NonIncrSatSolver::melt(int64_t) { throw_unsupported("melt"); }
void NonIncrSatSolver::simplify(uint32_t) { throw_unsupported("simplify"); }
int64_t NonIncrSatSolver::num_conflicts() { throw_unsupported("num_conflicts"); }
int32_t NonIncrSatSolver::num_active_vars() { throw_unsupported("num_active_vars"); }
// Single assumptions are refused as well.
void NonIncrSatSolver::assume(int64_t) { throw_unsupported("assume"); }

}  // namespace Korvanel
