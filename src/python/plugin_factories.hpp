#pragma once

// The static factories `dynamic_load(so_path, **kwargs)` and
// `from_name(name, **kwargs)` of an interface class: a new instance from the
// interface's registry, configured with `set` per keyword in dictionary order.
// `dynamic_load` holds the interpreter lock while the loader opens the file; a
// signal that cuts the open short raises its Python exception
// (KeyboardInterrupt for Ctrl-C), or the open is tried again.

#include "core/plugins/plugin_library.hpp"
#include "python/interpreter_hooks.hpp"
#include "python/value_caster.hpp"

#include <korvanel/korvanel.hpp>
#include <nanobind/nanobind.h>
#include <nanobind/stl/filesystem.h>
#include <nanobind/stl/string.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace korvanel_python {

// The process-wide registry of interface T, created at its first use.
template <class T>
Korvanel::Core::PluginLibrary<T> &plugin_registry() {
    static Korvanel::Core::PluginLibrary<T> registry;
    return registry;
}

// Applies the keyword settings to a new instance and hands it over. The
// instance is deleted if any setting fails.
template <class T>
T *configured_instance(T *created, const nanobind::kwargs &settings) {
    std::unique_ptr<T> instance(created);
    if (!instance) throw std::runtime_error("The plugin's create() returned no instance");
    for (auto [key, value] : settings) {
        std::string name = nanobind::cast<std::string>(key);
        Korvanel::Value setting = nanobind::cast<Korvanel::Value>(value);
        instance->set(name, setting);
    }
    return instance.release();
}

template <class T, class Class>
void def_plugin_factories(Class &cls) {
    namespace nb = nanobind;
    using namespace nb::literals;
    cls.def_static(
        "dynamic_load",
        [](const std::filesystem::path &so_path, const nb::kwargs &kwargs) {
            return configured_instance<T>(plugin_registry<T>().new_instance(so_path, InterpreterHooks()), kwargs);
        },
        "so_path"_a, "kwargs"_a, nb::rv_policy::take_ownership,
        "Load a plugin from a shared library file; every keyword argument is applied with set().");
    cls.def_static(
        "from_name",
        [](const std::string &name, const nb::kwargs &kwargs) {
            return configured_instance<T>(plugin_registry<T>().new_instance(name), kwargs);
        },
        "name"_a, "kwargs"_a, nb::rv_policy::take_ownership,
        "Load a plugin by its implementation name from the plugin search path; every keyword "
        "argument is applied with set().");
}

}  // namespace korvanel_python
