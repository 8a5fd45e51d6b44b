/*
 * Default Propagator behaviour: decides 0, propagates nothing, and gives empty reason clauses.
 */
#include "korvanel/propagator.hpp"

namespace Korvanel {

Propagator::~Propagator() = default;

int64_t Propagator::decide() { return 0; }
std::vector<int64_t> Propagator::propagate() { return {}; }
Clause Propagator::get_reason_clause(int64_t) { return {}; }

}  // namespace Korvanel
