#pragma once

#include <nanobind/nanobind.h>

// The classes CnfFormula and WcnfFormula.
void define_cnf_formula(nanobind::module_ &module);
void define_wcnf_formula(nanobind::module_ &module);
