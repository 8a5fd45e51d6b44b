#pragma once

#include <nanobind/nanobind.h>

// load_cnf, load_wcnf (defined before CompressionFormat) and write_cnf,
// write_wcnf (after it, since their default compression is one of its members).
void define_load_functions(nanobind::module_ &module);
void define_write_functions(nanobind::module_ &module);
