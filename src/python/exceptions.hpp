#pragma once

#include <nanobind/nanobind.h>

// The exception classes of the plug-in interface (UnsupportedMethodException,
// NotSolvedException, UnsatisfiableException), each with its translator, after
// the translator of the standard exceptions. Every translator shows the bytes
// of a message that are not UTF-8 as \xNN.
void define_plugin_exceptions(nanobind::module_ &module);

// FilesystemError (an OSError carrying only the message) and its translator
// for std::filesystem::filesystem_error.
void define_filesystem_error(nanobind::module_ &module);
