/*
 * Extends the non-incremental solver interface with hooks for a propagator and a learner, a set of
 * observed variables, and decision-level queries and control; attached objects arrive as shared
 * pointers, so the solver can share their ownership.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "korvanel/learner.hpp"
#include "korvanel/non_incr_sat_solver.hpp"
#include "korvanel/propagator.hpp"

namespace Korvanel {

// An incremental SAT solver that can drive one external propagator and one
// learner.
class SatSolver : public NonIncrSatSolver {
public:
    ~SatSolver() override;

    // Covariant override, so a clone of an incremental solver is typed as a SatSolver.
    SatSolver* clone() override;
    virtual void connect_external_propagator(std::shared_ptr<Propagator> propagator);
    virtual void disconnect_external_propagator();
    virtual void add_observed_var(int32_t var);
    virtual void remove_observed_var(int32_t var);
    virtual void reset_observed_vars();
    virtual bool is_decision(int32_t lit);
    virtual void force_backtrack(int32_t new_level);
    virtual void connect_learner(std::shared_ptr<Learner> learner);
    virtual void disconnect_learner();
};

}  // namespace Korvanel
