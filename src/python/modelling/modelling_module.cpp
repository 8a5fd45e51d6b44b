#include "python/modelling/modelling_module.hpp"

namespace nb = nanobind;

void define_modelling_submodule(nb::module_ &module, const char *name) {
    module.def_submodule(name);
}
