#pragma once

#include <nanobind/nanobind.h>

// read_interface_info, default_plugin_search_paths, the iterable
// _PluginsPathIterator and find_plugins.
void define_discovery_functions(nanobind::module_ &module);
