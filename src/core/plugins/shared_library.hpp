#pragma once

#include <string>

#include "core/files/caller_hooks.hpp"

namespace Korvanel::Core {

// Thin layer over the POSIX dynamic loader. Libraries are opened with lazy
// binding and are never unmapped once opened: plug-in instances may outlive
// every handle to their library.
//
// OpenSharedLibrary returns the handle of the library at `path`; when the
// loader refuses it, it throws a runtime error: `failure` followed by the
// loader's text. An open that a signal cuts short (a FIFO, a slow file
// system) is tried again after the caller's interruption check, which throws
// to end the load.
void* OpenSharedLibrary(const char* path, const std::string& failure,
                        const file_formats::CallerHooks& caller = file_formats::noCallerHooks());
void CloseSharedLibrary(void* handle);
std::string SharedLibraryError();

// The address of an exported symbol; on failure the library is closed and a
// runtime error names the symbol.
void* LoadSymbol(void* handle, const std::string& name);

}  // namespace Korvanel::Core
