#pragma once

// Everything a plug-in library or a user of the core library needs.

#include "korvanel/clause.hpp"
#include "korvanel/exceptions.hpp"
#include "korvanel/interface_info.hpp"
#include "korvanel/maxsat_answer.hpp"
#include "korvanel/pb_constraint.hpp"
#include "korvanel/solving_budget.hpp"
#include "korvanel/value.hpp"
#include "korvanel/weight.hpp"

#include "korvanel/parameter.hpp"
#include "korvanel/parameter_space.hpp"

#include "korvanel/plugin.hpp"
#include "korvanel/clause_container.hpp"
#include "korvanel/non_incr_sat_solver.hpp"
#include "korvanel/propagator.hpp"
#include "korvanel/learner.hpp"
#include "korvanel/sat_solver.hpp"
#include "korvanel/wclause_container.hpp"
#include "korvanel/non_incr_maxsat_solver.hpp"
#include "korvanel/maxsat_solver.hpp"
#include "korvanel/pb_to_cnf_encoder.hpp"
#include "korvanel/cnf_to_pb_decoder.hpp"

#include "korvanel/cnf_formula.hpp"
#include "korvanel/wcnf_formula.hpp"
