/*
 * Binds Plugin, the root of every interface class, with its attribute and parameter-space
 * operations. Plugin gets no constructor here, so Python builds only its subclasses. Plugin also
 * installs an __init_subclass__ hook that checks each Python subclass as it is created.
 */
#include "python/interfaces/interface_classes.hpp"

#include "python/plugin_factories.hpp"
#include "python/value_caster.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

namespace nb = nanobind;
using namespace nb::literals;

namespace {

// Python classes below Plugin have exactly one base: a native object cannot
// sit inside an object laid out for several bases.
void refuse_several_bases(nb::handle cls, nb::kwargs kwargs) {
    // tp_bases lists the bases given in the class statement, so a size above one means several
    // bases.
    if (PyTuple_GET_SIZE(((PyTypeObject *) cls.ptr())->tp_bases) > 1)
        throw nb::type_error("nanobind types do not support multiple inheritance!");
    // Forwarding the keywords to object's hook keeps its handling of class keywords, including its
    // refusal of unknown ones.
    nb::handle((PyObject *) &PyBaseObject_Type).attr("__init_subclass__")(**kwargs);
}

}  // namespace

void define_plugin_class(nb::module_ &module) {
    using Korvanel::Plugin;
    nb::class_<Plugin> cls(module, "Plugin");
    korvanel_python::def_plugin_factories<Plugin>(cls);
    cls.def("get_parameter_space", &Plugin::get_parameter_space, "Get the parameter space for this class.")
        .def("list_attributes", &Plugin::list_attributes, "List all the available attributes for this plugin.")
        .def("set", &Plugin::set, "name"_a, "value"_a, "Set an attribute.")
        .def("get", &Plugin::get, "name"_a, "Get the attribute's value.");
    // Wrapped as a classmethod, the hook runs for each new Python subclass of Plugin or of any
    // interface below it, with that subclass as cls.
    cls.attr("__init_subclass__") = nb::module_::import_("builtins").attr("classmethod")(
        nb::cpp_function(&refuse_several_bases, nb::arg("cls"), nb::arg("kwargs")));
}
