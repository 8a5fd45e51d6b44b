/*
 * Binds plugin discovery: reading a plugin's interface info, listing the default search paths, and
 * find_plugins, which wraps a single root in a PluginsPathIterator whose __iter__ yields each
 * entry found.
 */
#include "python/discovery.hpp"

#include "core/plugins/interface_info_reader.hpp"
#include "core/plugins/plugins_path_iterator.hpp"
#include "core/plugins/search_path.hpp"
#include "python/interpreter_hooks.hpp"

#include <nanobind/make_iterator.h>
#include <nanobind/stl/filesystem.h>
#include <nanobind/stl/vector.h>

#include <filesystem>
#include <vector>

namespace nb = nanobind;

void define_discovery_functions(nb::module_ &module) {
    using Korvanel::Core::PluginsPathIterator;

    // As dynamic_load: the lock stays held, and a signal ends a waiting open
    // with its Python exception.
    module.def("read_interface_info", [](const std::filesystem::path &path) {
        return Korvanel::Core::ReadInterfaceInfo(path, korvanel_python::InterpreterHooks());
    });
    module.def("default_plugin_search_paths", &Korvanel::Core::DefaultPluginSearchPaths);

    nb::class_<PluginsPathIterator>(module, "_PluginsPathIterator")
        .def(
            "__iter__",
            [](const PluginsPathIterator &plugins) {
                auto last = plugins.end();
                auto first = plugins.begin();
                // Each entry is copied into Python; keep_alive<0, 1> keeps the PluginsPathIterator
                // alive as long as the returned iterator, whose begin and end refer to it.
                return nb::make_iterator<nb::rv_policy::copy>(nb::type<PluginsPathIterator>(),
                                                              "plugins_iterator", first, last);
            },
            nb::keep_alive<0, 1>());

    module.def("find_plugins", [](const std::filesystem::path &root) {
        // The root is passed as a one-element path list.
        return PluginsPathIterator(std::vector<std::filesystem::path>{root});
    });
}
