#include "python/interfaces/interface_classes.hpp"

#include "python/plugin_factories.hpp"
#include "python/value_caster.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

namespace nb = nanobind;
using namespace nb::literals;

void define_plugin_class(nb::module_ &module) {
    using Korvanel::Plugin;
    nb::class_<Plugin> cls(module, "Plugin");
    korvanel_python::def_plugin_factories<Plugin>(cls);
    cls.def("get_parameter_space", &Plugin::get_parameter_space, "Get the parameter space for this class.")
        .def("list_attributes", &Plugin::list_attributes, "List all the available attributes for this plugin.")
        .def("set", &Plugin::set, "name"_a, "value"_a, "Set an attribute.")
        .def("get", &Plugin::get, "name"_a, "Get the attribute's value.");
}
