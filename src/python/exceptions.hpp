#pragma once

#include <nanobind/nanobind.h>

// The exception classes of the plug-in interface (UnsupportedMethodException,
// NotSolvedException, UnsatisfiableException), each with its translator.
void define_plugin_exceptions(nanobind::module_ &module);

// FilesystemError (an OSError carrying only the message) and its translator
// for std::filesystem::filesystem_error.
void define_filesystem_error(nanobind::module_ &module);
