#pragma once

#include <nanobind/nanobind.h>

// Creates the submodule `<module>.<name>` (registered in sys.modules and set as
// an attribute of `module`) and defines the modelling API in it.
void define_modelling_submodule(nanobind::module_ &module, const char *name);
