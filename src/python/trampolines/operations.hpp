#pragma once

// The operations that trampolines forward, one object per Python method name,
// shared by every interface that has an operation of that name (`propagate`
// of a SAT solver and of a propagator are one name to the look-up too).

#include "python/trampolines/python_operation.hpp"

namespace korvanel_python::operations {

// Plugin
inline PythonOperation get_parameter_space{"get_parameter_space"};
inline PythonOperation list_attributes{"list_attributes"};
inline PythonOperation set{"set"};
inline PythonOperation get{"get"};

// ClauseContainer and WClauseContainer
inline PythonOperation max_var{"max_var"};
inline PythonOperation set_minimum_var{"set_minimum_var"};
inline PythonOperation add_clause{"add_clause"};
inline PythonOperation add_clauses{"add_clauses"};
inline PythonOperation num_clauses{"num_clauses"};
inline PythonOperation clone{"clone"};
inline PythonOperation add_lit{"add_lit"};
inline PythonOperation total_weight{"total_weight"};
inline PythonOperation add_weight{"add_weight"};
inline PythonOperation add_soft_lit{"add_soft_lit"};

// NonIncrSatSolver and NonIncrMaxSatSolver
inline PythonOperation solve{"solve"};
inline PythonOperation model{"model"};
inline PythonOperation val_lit{"val_lit"};
inline PythonOperation propagate{"propagate"};
inline PythonOperation core{"core"};
inline PythonOperation failed{"failed"};
inline PythonOperation interrupt{"interrupt"};
inline PythonOperation phase{"phase"};
inline PythonOperation unphase{"unphase"};
inline PythonOperation get_phase{"get_phase"};
inline PythonOperation is_fixed{"is_fixed"};
inline PythonOperation is_frozen{"is_frozen"};
inline PythonOperation freeze{"freeze"};
inline PythonOperation melt{"melt"};
inline PythonOperation simplify{"simplify"};
inline PythonOperation num_conflicts{"num_conflicts"};
inline PythonOperation num_active_vars{"num_active_vars"};
inline PythonOperation assume{"assume"};
inline PythonOperation benefit{"benefit"};
inline PythonOperation cost{"cost"};
inline PythonOperation lower_bound{"lower_bound"};

// Propagator
inline PythonOperation on_assignment{"on_assignment"};
inline PythonOperation on_new_decision_level{"on_new_decision_level"};
inline PythonOperation on_backtrack{"on_backtrack"};
inline PythonOperation check_found_model{"check_found_model"};
inline PythonOperation decide{"decide"};
inline PythonOperation get_reason_clause{"get_reason_clause"};
inline PythonOperation has_external_clause{"has_external_clause"};
inline PythonOperation get_external_clause{"get_external_clause"};

// Learner
inline PythonOperation is_relevant{"is_relevant"};
inline PythonOperation learnt{"learnt"};

// PbToCnfEncoder and CnfToPbDecoder
inline PythonOperation encode{"encode"};
inline PythonOperation decode{"decode"};

}  // namespace korvanel_python::operations
