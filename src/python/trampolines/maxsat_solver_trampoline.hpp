#pragma once

// MaxSatSolver implemented in Python: the operations of NonIncrMaxSatSolver,
// with `clone` falling back to the MaxSatSolver default.

#include "python/trampolines/non_incr_maxsat_solver_trampoline.hpp"

#include <korvanel/korvanel.hpp>

class MaxSatSolverTrampoline final
    : public korvanel_python::NonIncrMaxSatSolverOverrides<Korvanel::MaxSatSolver> {
public:
    using NonIncrMaxSatSolverOverrides::NonIncrMaxSatSolverOverrides;
};
