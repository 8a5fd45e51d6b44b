#pragma once

#include "korvanel/non_incr_maxsat_solver.hpp"

namespace Korvanel {

// An incremental MaxSAT solver.
class MaxSatSolver : public NonIncrMaxSatSolver {
public:
    ~MaxSatSolver() override;

    MaxSatSolver* clone() override;
};

}  // namespace Korvanel
