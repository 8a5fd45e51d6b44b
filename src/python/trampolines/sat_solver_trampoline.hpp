#pragma once

// SatSolver implemented in Python: the operations of NonIncrSatSolver are
// forwarded; the nine that SatSolver adds always run their defaults when
// native code calls them.

#include "python/trampolines/non_incr_sat_solver_trampoline.hpp"

#include <korvanel/korvanel.hpp>

class SatSolverTrampoline final : public korvanel_python::NonIncrSatSolverOverrides<Korvanel::SatSolver> {
public:
    using NonIncrSatSolverOverrides::NonIncrSatSolverOverrides;
};
