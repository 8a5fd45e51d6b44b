#pragma once

#include <cstdint>
#include <memory>

#include <korvanel/wclause_container.hpp>

#include "expressions/dimacs_variable_pool.hpp"
#include "expressions/expression.hpp"

// Adds a linear objective to be maximised as soft clauses (weights = the
// coefficients' absolute values; terms that are no clause are reified by a
// pool auxiliary) and subject_to plus the reification definitions as hard
// clauses, every soft clause first. Returns the constant c such that, for an
// assignment satisfying the hard clauses, c + satisfied weight <= objective,
// with equality at the optimum. Checked signed 64-bit arithmetic throughout.
int64_t add_to_weighted_container(const IntegerExpression& obj, const BooleanExpression& subject_to,
                                  const CnfTransformer& cnf_transformer,
                                  Korvanel::WClauseContainer& container,
                                  std::shared_ptr<DimacsVariablePool> var_pool);
