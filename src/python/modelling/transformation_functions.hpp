#pragma once

#include <nanobind/nanobind.h>

// remove_implications, to_nnf_plus, nnf_plus_to_cnf_plus,
// nnf_plus_to_cnf_plus_tseitin, cnf_plus_to_cnf_tseitin and to_cnf.
void define_transformation_functions(nanobind::module_ &module);
