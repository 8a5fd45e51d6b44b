#include "python/exceptions.hpp"

#include <korvanel/exceptions.hpp>

#include <filesystem>

namespace nb = nanobind;

void define_plugin_exceptions(nb::module_ &module) {
    nb::exception<Korvanel::UnsupportedMethodException>(module, "UnsupportedMethodException");
    nb::exception<Korvanel::NotSolvedException>(module, "NotSolvedException");
    nb::exception<Korvanel::UnsatisfiableException>(module, "UnsatisfiableException");
}

void define_filesystem_error(nb::module_ &module) {
    nb::exception<std::filesystem::filesystem_error>(module, "FilesystemError", PyExc_OSError);
}
